#pragma once

#include "app/InterruptionParole.h"
#include "app/widgets/StyleCorvelune.h"
#include "platform/Annonceur.h"
#include "platform/Espace.h"
#include "platform/PressePapiers.h"
#include "support/EnregistreurAccessibilite.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Everything a test process needs before its first line runs: its own HOME and XDG folders
// under a temporary folder (the real home is never touched), a recording announcer, a
// recording workspace and an in-memory clipboard; windowed tests also record every accessibility
// event (EnregistreurAccessibilite) and, as the program does, stop speech on a key press and draw
// with the program's style (its palette's contrast included).
class EnvironnementTest {
public:
    EnvironnementTest();
    ~EnvironnementTest();

    static EnvironnementTest& courant();

    QString racine() const { return m_dossier.path(); }
    AnnonceurEnregistreur& annonces();
    EspaceEnregistreur& espace();
    // Puts the recording services back, emptied, and forgets scripted dialog answers.
    void reinitialiser();

    // The interface language kept in the user settings ("corvelune.langue"); an empty code
    // removes it, as on a first launch.
    static void stockerLangue(const QString& code);
    static QString langueStockee();
    // Every dialog question asked since the last reset, as "genre:titre".
    static QStringList questionsPosees();

private:
    QTemporaryDir m_dossier;
};

// Use in place of QTEST_MAIN (windows, offscreen) and QTEST_GUILESS_MAIN (logic).
#define CORVELUNE_TEST_MAIN(Classe)                                                                                    \
    int main(int argc, char** argv) {                                                                                  \
        EnvironnementTest environnement;                                                                               \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));   \
        QApplication application(argc, argv);                                                                          \
        QApplication::setQuitOnLastWindowClosed(false);                                                                \
        EnregistreurAccessibilite::installer();                                                                        \
        InterruptionParole::installer();                                                                               \
        StyleCorvelune::installer();                                                                                   \
        Classe test;                                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#define CORVELUNE_TEST_GUILESS_MAIN(Classe)                                                                            \
    int main(int argc, char** argv) {                                                                                  \
        EnvironnementTest environnement;                                                                               \
        QCoreApplication application(argc, argv);                                                                      \
        Classe test;                                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

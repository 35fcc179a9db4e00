// Switching speed once a tool's controller exists: opening the tool from home, and closing it
// back to home (both announced). Prints the median and the slowest tenth of many switches,
// against the one-frame budget of 16 ms.
#include "MesuresBench.h"
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "platform/Annonceur.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A tool window of ordinary weight: a list of a hundred rows and a text field.
class OutilBanc : public ContratCalculatrice {
public:
    // The layout makes the list and the text field children of the window, which deletes them.
    // m_liste is therefore only a borrowed pointer, valid as long as m_fenetre.
    OutilBanc() {
        m_fenetre = std::make_unique<Fenetre>(this);
        auto* pile = new QVBoxLayout(m_fenetre.get());
        m_liste = new QListWidget;
        for (int ligne = 0; ligne < 100; ++ligne)
            m_liste->addItem(QStringLiteral("Ligne %1").arg(ligne));
        pile->addWidget(m_liste);
        pile->addWidget(new QLineEdit);
        m_fenetre->resize(480, 380);
    }
    // Showing, raising, activating, focusing and announcing all fall within the time measured for
    // an opening.
    void afficher() override {
        m_fenetre->show();
        m_fenetre->raise();
        m_fenetre->activateWindow();
        m_liste->setFocus();
        Annonceur::annoncer(QStringLiteral("Outil. Ligne 0"));
    }
    QWidget* fenetre() const override { return m_fenetre.get(); }
    void changerMode() override {}
    void changerAngle() override {}
    void copierResultat() override {}
    void ouvrirCalculsEnregistres() override {}
    void vider() override {}
    void ouvrirDossier() override {}
    void afficherSignes() override {}
    void supprimerDernierCalcul() override {}

private:
    // The window forwards its closing to the tool. Its plain back pointer stays valid because the
    // tool owns the window and so outlives it.
    class Fenetre : public QWidget {
    public:
        explicit Fenetre(OutilBanc* outil) : m_outil(outil) {}

    protected:
        // The window hides itself and refuses the event, so it survives and the next opening shows
        // the same one. surFermeture runs once the window is hidden, and is skipped when nobody
        // has set it.
        void closeEvent(QCloseEvent* evenement) override {
            hide();
            evenement->ignore();
            if (m_outil->surFermeture)
                m_outil->surFermeture();
        }

    private:
        OutilBanc* m_outil;
    };
    std::unique_ptr<Fenetre> m_fenetre;
    QListWidget* m_liste = nullptr;
};

// Takes a copy, so the caller's order is kept. For 300 values the index is 270, which leaves 30
// values from there up; for 10 it is 9, the largest. The vector must not be empty.
double neuviemeDecile(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() * 9 / 10];
}
} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir dossier;
    for (const char* nom : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        // Each variable gets a subfolder of its own, created beforehand, and all of this precedes
        // QApplication.
        const QString chemin = dossier.path() + QLatin1Char('/') + QLatin1String(nom);
        QDir().mkpath(chemin);
        qputenv(nom, chemin.toLocal8Bit());
    }
    // Qt chooses its platform plugin when QApplication is built, so this must be set earlier. It
    // lets the program run in a session without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1");
    QApplication application(argc, argv);
    // Windows are closed and hidden on every turn; without this, Qt could ask the application to
    // quit when the last visible one goes.
    QApplication::setQuitOnLastWindowClosed(false);
    Annonceur::installer(std::make_unique<AnnonceurEnregistreur>());

    Application app;
    // The factory must be in place before the first opening, so that the light tool above is the
    // one created.
    app.fabriqueCalculatrice = [] { return std::make_unique<OutilBanc>(); };
    app.finirLancement();
    app.ouvrirCalculatrice(); // the controller exists from here on
    // Goes back to home outside the measurements, so that the first timed opening starts from the
    // same state as the others.
    app.calculatrice->fenetre()->close();
    QApplication::processEvents();

    // At least 10 turns: "50" gives 50, while "3" or text that isn't a number (read as 0) gives
    // 10. Without an argument there are 300.
    const int tours = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    std::vector<double> ouvertures, retours;
    QElapsedTimer chrono;
    for (int tour = 0; tour < tours; ++tour) {
        chrono.start();
        app.ouvrirCalculatrice();
        // Pending events are handled before the clock is read, so the work queued by the switch is
        // counted, not just the call.
        QApplication::processEvents();
        ouvertures.push_back(double(chrono.nsecsElapsed()) / 1e6);

        chrono.start();
        // Passes through closeEvent, so the tool is hidden rather than destroyed and the next turn
        // reopens it.
        app.calculatrice->fenetre()->close();
        QApplication::processEvents();
        retours.push_back(double(chrono.nsecsElapsed()) / 1e6);
    }
    std::printf("Bascule entre l'accueil et un outil déjà créé (%d tours)\n", tours);
    std::printf("  ouvrir l'outil      : médiane %6.2f ms, 9e décile %6.2f ms   (objectif : moins de 16 ms)\n",
                mediane(ouvertures), neuviemeDecile(ouvertures));
    std::printf("  revenir à l'accueil : médiane %6.2f ms, 9e décile %6.2f ms   (objectif : moins de 16 ms)\n",
                mediane(retours), neuviemeDecile(retours));
    // Only the medians decide the result; the ninth deciles are printed for information.
    objectif(mediane(ouvertures) < 16, "ouvrir un outil déjà créé en moins de 16 ms");
    objectif(mediane(retours) < 16, "revenir à l'accueil en moins de 16 ms");
    Annonceur::installer(nullptr);
    return issueBench();
}

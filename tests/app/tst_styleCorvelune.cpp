// A window's menu bar is made without loading any image-format plugin (which brings a dozen
// libraries into the process before the home list), and its overflow arrow still has a picture.
#include "app/widgets/StyleCorvelune.h"
#include "support/EnvironnementTest.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>

namespace {
bool pluginImageCharge() {
    QFile cartes(QStringLiteral("/proc/self/maps"));
    return !cartes.open(QIODevice::ReadOnly) || cartes.readAll().contains("/imageformats/");
}
} // namespace

class TestStyleCorvelune : public QObject {
    Q_OBJECT

private slots:
    void barreDeMenusSansPluginsImage() {
        StyleCorvelune::installer();
        QVERIFY(!pluginImageCharge());
        QMainWindow fenetre;
        fenetre.setMenuBar(new QMenuBar);
        fenetre.menuBar()->addMenu(QStringLiteral("Fichier"));
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QVERIFY(!pluginImageCharge());
        for (const QStyle::StandardPixmap fleche :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
            QVERIFY(!QApplication::style()->standardIcon(fleche).pixmap(16, 16).isNull());
        QVERIFY(!pluginImageCharge());
    }
};

CORVELUNE_TEST_MAIN(TestStyleCorvelune)
#include "tst_styleCorvelune.moc"

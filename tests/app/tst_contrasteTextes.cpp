// Text colours are measured as the accessibility guidelines measure contrast, and any that reads
// below 4.5:1 on its background is darkened (or, on a dark palette, lightened) just enough,
// keeping its hue; the selection's background is darkened under its white text; disabled texts
// and colours that already read well stay as they were.
#include "app/widgets/ContrasteTextes.h"
#include "support/EnvironnementTest.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

// The fonds column of lisibleSur_data carries this type, and QTest::addColumn and QFETCH move
// their values through the meta-type system.
Q_DECLARE_METATYPE(QList<QColor>)

namespace {
// Shifts only the HSL lightness, so hue and saturation stay put. The sum is clamped because
// fromHslF refuses components outside 0 to 1. The alpha of the source is not passed on: the result
// is opaque.
QColor avecClarte(const QColor& couleur, float ecart) {
    return QColor::fromHslF(couleur.hslHueF(), couleur.hslSaturationF(),
                            std::clamp(couleur.lightnessF() + ecart, 0.f, 1.f));
}
} // namespace

// Each _data slot fills the table for the slot of the same name, which Qt Test runs once per row.
// renforcerPalette has no table and checks the whole palette in a single run.
class TestContrasteTextes : public QObject {
    Q_OBJECT

private slots:
    // Reference figures published with the guidelines' examples.
    void rapport_data() {
        QTest::addColumn<QColor>("texte");
        QTest::addColumn<QColor>("fond");
        QTest::addColumn<double>("attendu");
        QTest::newRow("noir sur blanc") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        // Swapping text and background gives the same figure: the lighter luminance is divided by
        // the darker, each raised by 0.05, so 1.05 / 0.05 = 21 both ways.
        QTest::newRow("blanc sur noir") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        // This row and the next are neighbouring greys on either side of the 4.5 limit, 4.48 and
        // 4.54, so a small error in the luminance formula shows up here.
        QTest::newRow("#777 sur blanc") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("#767676 sur blanc") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // Equal luminances give 1, the lowest ratio there is.
        QTest::newRow("même couleur") << QColor(0x30, 0x8c, 0xc6) << QColor(0x30, 0x8c, 0xc6) << 1.0;
        // Half-transparent black is seen as the grey it makes over the background.
        QTest::newRow("noir à moitié sur blanc") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
    }
    void rapport() {
        QFETCH(QColor, texte);
        QFETCH(QColor, fond);
        QFETCH(double, attendu);
        // The expected figures are rounded to two decimals, hence a tolerance rather than an exact
        // comparison.
        QVERIFY2(std::abs(ContrasteTextes::rapport(texte, fond) - attendu) < 0.01,
                 qPrintable(QString::number(ContrasteTextes::rapport(texte, fond))));
    }

    void lisibleSur_data() {
        QTest::addColumn<QColor>("couleur");
        QTest::addColumn<QList<QColor>>("fonds");
        QTest::addColumn<bool>("changee");
        const QColor fenetre(0xef, 0xef, 0xef);
        // One colour has to read on both backgrounds at once. For a dark text the window's #efefef
        // is the harder one, being darker than white.
        QTest::newRow("aide grise, fenêtre et champ")
            << QColor(0, 0, 0, 128) << QList<QColor>{fenetre, QColor(Qt::white)} << true;
        // Here the colour to adjust is the background and the white text stands in fonds: the
        // ratio is symmetric, so the same function serves both cases.
        QTest::newRow("sélection bleue sous du blanc")
            << QColor(0x30, 0x8c, 0xc6) << QList<QColor>{QColor(Qt::white)} << true;
        QTest::newRow("lien orange sur blanc") << QColor(0xff, 0x99, 0x00) << QList<QColor>{QColor(Qt::white)} << true;
        // On dark backgrounds the colour has to move the other way: white at alpha 90 over #2a2a2a
        // is seen as a grey near #757575, about 3.1:1, and must get lighter.
        QTest::newRow("aide pâle d'un thème sombre")
            << QColor(255, 255, 255, 90) << QList<QColor>{QColor(0x2a, 0x2a, 0x2a), QColor(0x1e, 0x1e, 0x1e)} << true;
        QTest::newRow("noir sur blanc") << QColor(Qt::black) << QList<QColor>{QColor(Qt::white)} << false;
        // Black at alpha 200 is seen as a very dark grey on both backgrounds, so it must come back
        // as it was, transparency included.
        QTest::newRow("assez foncé, transparent")
            << QColor(0, 0, 0, 200) << QList<QColor>{fenetre, QColor(Qt::white)} << false;
    }
    void lisibleSur() {
        QFETCH(QColor, couleur);
        QFETCH(QList<QColor>, fonds);
        QFETCH(bool, changee);
        const QColor lisible = ContrasteTextes::lisibleSur(couleur, fonds);
        if (!changee) {
            QCOMPARE(lisible, couleur);
            return;
        }
        // A corrected colour is opaque, so its contrast no longer depends on blending with what
        // lies beneath.
        QCOMPARE(lisible.alpha(), 255);
        for (const QColor& fond : fonds)
            QVERIFY2(ContrasteTextes::rapport(lisible, fond) >= ContrasteTextes::kRapportMin,
                     qPrintable(lisible.name() + " on " + fond.name()));
        // The same hue, only darker or lighter.
        const QColor vue =
            QColor::fromRgbF(couleur.redF() * couleur.alphaF() + fonds.first().redF() * (1 - couleur.alphaF()),
                             couleur.greenF() * couleur.alphaF() + fonds.first().greenF() * (1 - couleur.alphaF()),
                             couleur.blueF() * couleur.alphaF() + fonds.first().blueF() * (1 - couleur.alphaF()));
        // Hue means nothing for a near-grey (Qt gives -1 for a pure one), so hue and saturation
        // are compared only above this threshold. The small margins allow for rounding to 8-bit
        // channels.
        if (vue.hslSaturationF() > 0.05f) {
            QVERIFY2(std::abs(lisible.hslHueF() - vue.hslHueF()) < 0.01f,
                     qPrintable(lisible.name() + " vs " + vue.name()));
            QVERIFY(std::abs(lisible.hslSaturationF() - vue.hslSaturationF()) < 0.02f);
        } else {
            // A grey has to stay a neutral grey, without a tint picked up on the way.
            QVERIFY(lisible.red() == lisible.green() && lisible.green() == lisible.blue());
        }
        // No further than needed: one shade back towards where it started no longer reads.
        const float retour = lisible.lightnessF() < vue.lightnessF() ? 1.f / 255 : -1.f / 255;
        // retour is one step of 1/255 towards the colour first seen: up if the result was
        // darkened, down if it was lightened.
        const QColor presque = avecClarte(lisible, retour);
        bool toutLisible = true;
        for (const QColor& fond : fonds)
            toutLisible = toutLisible && ContrasteTextes::rapport(presque, fond) >= ContrasteTextes::kRapportMin;
        // One failing background is enough: the correction should stop as soon as the hardest
        // background passes, even if the others passed earlier.
        QVERIFY2(!toutLisible, qPrintable(presque.name()));
    }

    // A desktop's light palette as Qt gives it here: the hints and the selection fall short.
    void renforcerPalette() {
        QPalette palette;
        // The three groups start out identical, so a later difference between Disabled and the
        // other two can only come from renforcer.
        for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(groupe, QPalette::Window, QColor(0xef, 0xef, 0xef));
            palette.setColor(groupe, QPalette::Base, Qt::white);
            palette.setColor(groupe, QPalette::Button, QColor(0xef, 0xef, 0xef));
            palette.setColor(groupe, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
            for (const QPalette::ColorRole texte :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
                palette.setColor(groupe, texte, Qt::black);
            palette.setColor(groupe, QPalette::PlaceholderText, QColor(0, 0, 0, 128));
            palette.setColor(groupe, QPalette::Link, Qt::blue);
            // Magenta reads at about 3.1:1 on white and 2.7:1 on #efefef, so it must change, while
            // the blue of Link is already above 7:1 on both.
            palette.setColor(groupe, QPalette::LinkVisited, Qt::magenta);
            palette.setColor(groupe, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
            palette.setColor(groupe, QPalette::HighlightedText, Qt::white);
        }
        // renforcer modifies the palette it is given, so the starting colours are kept here for
        // comparison.
        const QPalette avant = palette;
        ContrasteTextes::renforcer(palette);
        for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive}) {
            // Reads the palette after the correction, for the group of the current turn of the
            // loop.
            const auto rapport = [&](QPalette::ColorRole texte, QPalette::ColorRole fond) {
                return ContrasteTextes::rapport(palette.color(groupe, texte), palette.color(groupe, fond));
            };
            QVERIFY(rapport(QPalette::PlaceholderText, QPalette::Window) >= ContrasteTextes::kRapportMin);
            QVERIFY(rapport(QPalette::PlaceholderText, QPalette::Base) >= ContrasteTextes::kRapportMin);
            QVERIFY(rapport(QPalette::HighlightedText, QPalette::Highlight) >= ContrasteTextes::kRapportMin);
            QVERIFY(rapport(QPalette::LinkVisited, QPalette::Window) >= ContrasteTextes::kRapportMin);
            // The selected row keeps its white text on a darker blue of the same hue.
            QCOMPARE(palette.color(groupe, QPalette::HighlightedText), QColor(Qt::white));
            QVERIFY(std::abs(palette.color(groupe, QPalette::Highlight).hslHueF() -
                             avant.color(groupe, QPalette::Highlight).hslHueF()) < 0.01f);
            // These roles are either backgrounds or texts that already read well, and must come
            // out exactly equal.
            for (const QPalette::ColorRole sain : {QPalette::Window, QPalette::Base, QPalette::WindowText,
                                                   QPalette::Text, QPalette::ButtonText, QPalette::Link})
                QCOMPARE(palette.color(groupe, sain), avant.color(groupe, sain));
        }
        // PlaceholderText and Highlight are corrected in the other two groups, so finding them
        // untouched here shows that Disabled was left out.
        for (const QPalette::ColorRole role : {QPalette::PlaceholderText, QPalette::Highlight})
            QCOMPARE(palette.color(QPalette::Disabled, role), avant.color(QPalette::Disabled, role));
    }
};

CORVELUNE_TEST_MAIN(TestContrasteTextes)
#include "tst_contrasteTextes.moc"

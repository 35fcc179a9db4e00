/*
 * Plays an animated start-up window, speaks the loading text, then runs a callback once the window
 * has faded out. EcranDemarrage builds the window and schedules the announcement attempts and the
 * closing on timers; FenetreDemarrage paints, deriving each layer from the elapsed time, so a late
 * or dropped frame does not shift the timeline. Control goes from afficher() to a timer, then
 * fermer(), then the end of the fade-out, which destroys the window and runs the callback. The
 * version and the scale are copied into the window when it is built, so they must be set before
 * afficher().
 */
#include "app/ui/EcranDemarrage.h"

#include "app/Traduction.h"
#include "app/VersionProgramme.h"
#include "platform/Annonceur.h"
#include "platform/Ressources.h"

#include <QCloseEvent>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <utility>

namespace {
// Side and corner radius in logical pixels, and the length of each fade in seconds before scaling.
// Much of the layout below uses plain numbers that assume a side of 480, such as the centre at x =
// 240 or the bar from 115 to 365, so changing kCote alone would put the drawing off centre.
constexpr int kCote = 480;
constexpr double kRayon = 34;
constexpr double kFondu = 0.35;

// Uniform draw; `min` can come out, `max` is the excluded upper bound.
double hasard(double min, double max) {
    return min + QRandomGenerator::global()->generateDouble() * (max - min);
}

// Progress of a step that starts at `debut` and lasts `duree`, clamped to [0, 1].
double avancement(double t, double debut, double duree) {
    // A step without length jumps from 0 to 1 at its start, which also keeps the division below
    // away from zero.
    if (duree <= 0)
        return t >= debut ? 1.0 : 0.0;
    // For the logo step (start 0.15, length 0.9), t = 0.6 gives 0.45 / 0.9 = 0.5.
    return qBound(0.0, (t - debut) / duree, 1.0);
}

// Back and forth forever between 0 and 1, one way lasting `duree`.
double allerRetour(double t, double debut, double duree) {
    if (t < debut || duree <= 0)
        return 0.0;
    // A full cycle is two one-way trips, hence the modulo 2. With `duree` 1.4 and 2.1 s since the
    // start, the phase is 1.5, so the value is on its way back at 0.5.
    const double phase = std::fmod((t - debut) / duree, 2.0);
    return phase <= 1.0 ? phase : 2.0 - phase;
}

// One star: size and position in pixels, times in seconds of the timeline. `opacite` is where its
// twinkling starts, before it dims towards 0.1, and `duree` is the length of one way, not of a
// full cycle.
struct Etoile {
    double taille, x, y, opacite, duree, delai;
};
} // namespace

// The start-up window itself: borderless, above the others, drawn from the elapsed time of its
// timeline. Keys and close requests change nothing: the screen cannot be dismissed early.
class FenetreDemarrage : public QWidget {
public:
    // `duree` is in unscaled seconds, because temps() already divides by `echelle`; `echelle` must
    // therefore not be zero, which the setters of EcranDemarrage ensure by accepting only positive
    // values. The window has no parent and belongs to the unique_ptr of EcranDemarrage.
    FenetreDemarrage(QString version, QString chargement, double duree, double echelle)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_version(std::move(version)), m_chargement(std::move(chargement)), m_duree(duree), m_echelle(echelle) {
        // The corners outside the rounded clip are left unpainted; without this attribute they
        // would not show the desktop behind.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kCote, kCote);
        setAccessibleName(QStringLiteral("corvelune"));
        setFocusPolicy(Qt::StrongFocus);
        // The stars are drawn by lot once, so they keep their places from frame to frame. Heights
        // of 216 to 466 above the bottom edge keep them in the upper part of the square, around
        // the logo and clear of the labels.
        for (int i = 0; i < 34; ++i) {
            Etoile e{};
            e.taille = hasard(1.2, 2.6);
            e.x = hasard(16, 464);
            e.y = hasard(216, 466);
            e.opacite = hasard(0.25, 0.8);
            e.duree = hasard(0.8, 1.8);
            e.delai = hasard(0, 1.5);
            m_etoiles.push_back(e);
        }
        m_logo = chargerLogo();
        m_remplir.setType(QEasingCurve::BezierSpline);
        // The spline has to end at (1, 1) for the bar to end full. It runs ahead of the clock: at
        // its midpoint, 35% of the time has passed and the bar is about 54% full.
        m_remplir.addCubicBezierSegment(QPointF(0.3, 0.1), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
        // One animation drives every frame; each layer reads the timeline from the elapsed time.
        m_images.setStartValue(0.0);
        m_images.setEndValue(1.0);
        m_images.setDuration(1000);
        // The animated value is not read; the loop exists to request repaints, and goes on until
        // arreter().
        m_images.setLoopCount(-1);
        QObject::connect(&m_images, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // Starts the clock that temps() reads; before this call the timeline stands at 0.
    void demarrer() {
        m_chrono.start();
        m_images.start();
    }

    // Ends the repaints and lets close requests through again. Called once the fade-out is over,
    // just before the window is hidden and deleted.
    void arreter() {
        m_images.stop();
        m_fermeture = true;
    }

    // Seconds of the timeline since the window was shown.
    double temps() const { return m_chrono.isValid() ? double(m_chrono.elapsed()) / 1000.0 / m_echelle : 0.0; }

protected:
    void keyPressEvent(QKeyEvent* evenement) override { evenement->accept(); }
    void keyReleaseEvent(QKeyEvent* evenement) override { evenement->accept(); }
    bool event(QEvent* evenement) override {
        // Accepting this event claims the key as ordinary input for the window, so Qt does not
        // trigger a shortcut, such as a menu key, while the screen has the focus.
        if (evenement->type() == QEvent::ShortcutOverride) {
            evenement->accept();
            return true;
        }
        return QWidget::event(evenement);
    }
    void closeEvent(QCloseEvent* evenement) override {
        // An ignored close event leaves the window open, so the timeline runs to its end.
        if (!m_fermeture)
            evenement->ignore();
    }

    void paintEvent(QPaintEvent*) override {
        // The time is read once per frame so that the layers painted below agree with one another.
        const double t = temps();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath coins;
        coins.addRoundedRect(QRectF(0, 0, kCote, kCote), kRayon, kRayon);
        // The clip stays in force for the whole frame and rounds the corners of whatever is
        // painted after it.
        p.setClipPath(coins);

        // Night sky: `ciel` at the bottom, `nuit` at the top.
        QLinearGradient fond(0, kCote, 0, 0);
        fond.setColorAt(0, EcranDemarrage::ciel());
        fond.setColorAt(1, EcranDemarrage::nuit());
        p.fillRect(rect(), fond);

        // Stars (positions are measured from the bottom edge).
        p.setPen(Qt::NoPen);
        for (const Etoile& e : m_etoiles) {
            const double va = allerRetour(t, e.delai, e.duree);
            // Goes from the star's own opacity at va = 0 to 0.1 at va = 1: a star of 0.8 is at
            // 0.45 halfway.
            p.setOpacity(e.opacite + (0.1 - e.opacite) * va);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(e.x, kCote - e.y - e.taille, e.taille, e.taille));
        }
        p.setOpacity(1);

        // Shared centre of the glow and the logo, 168 pixels below the top edge.
        const QPointF centre(240, kCote - 312);
        const QEasingCurve sortie(QEasingCurve::OutCubic);
        const QEasingCurve respiration(QEasingCurve::InOutQuad);

        // Glow: appears from 0.35 s over 1.2 s, breathes from 1.5 s.
        {
            const double a = sortie.valueForProgress(avancement(t, 0.35, 1.2));
            double echelle = 0.6 + 0.4 * a;
            // The radius grows from 108 to 180, then swells by up to 8%, to 194.4. Breathing
            // starts 0.05 s before the growth ends, but from a factor of 1, so the size does not
            // jump.
            if (t >= 1.5)
                echelle *= 1.0 + 0.08 * respiration.valueForProgress(allerRetour(t, 1.5, 1.4));
            const double rayon = 180 * echelle;
            QRadialGradient lueur(centre, rayon);
            QColor forte = EcranDemarrage::lueur();
            forte.setAlphaF(0.45f);
            QColor nulle = EcranDemarrage::lueur();
            nulle.setAlphaF(0);
            lueur.setColorAt(0, forte);
            lueur.setColorAt(1, nulle);
            p.setOpacity(a);
            p.setBrush(lueur);
            p.drawEllipse(centre, rayon, rayon);
            p.setOpacity(1);
        }

        // Logo: appears from 0.15 s over 0.9 s, growing from 0.88.
        {
            const double a = sortie.valueForProgress(avancement(t, 0.15, 0.9));
            const double echelle = 0.88 + 0.12 * a;
            // The side goes from 176 to 200 pixels around the fixed centre.
            const double cote = 200 * echelle;
            const QRectF cadre(centre.x() - cote / 2, centre.y() - cote / 2, cote, cote);
            p.setOpacity(a);
            // The shadow's gradient and ellipse match: both are centred 6 pixels below the logo
            // and, at full size, have a radius of 114. The shadow thus reaches full transparency
            // right at its rim. Changing one without the other would leave a visible edge.
            QRadialGradient ombre(cadre.center() + QPointF(0, 6), cote * 0.5 + 14);
            ombre.setColorAt(0.7, QColor(0, 0, 0, int(0.35 * 255)));
            ombre.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(ombre);
            p.drawEllipse(cadre.adjusted(-14, -8, 14, 20));
            p.drawImage(cadre, m_logo);
            p.setOpacity(1);
        }

        // Labels fade in together at 0.6 s over 0.6 s.
        {
            const double a = avancement(t, 0.6, 0.6);
            // The boxes are placed from the bottom edge and stack without overlap: name from 276
            // to 330, version from 334 to 356, loading text from 386 to 406, then the bar from 416
            // to 422.
            texte(p, QStringLiteral("corvelune"), 42, QFont::DemiBold, 1.5, 1.0 * a,
                  QRectF(0, kCote - 150 - 54, kCote, 54));
            texte(p, m_version, 15, QFont::Normal, 0.5, 0.75 * a, QRectF(0, kCote - 124 - 22, kCote, 22));
            texte(p, m_chargement, 14, QFont::Medium, 0.3, 0.9 * a, QRectF(0, kCote - 74 - 20, kCote, 20));
        }

        // Progress bar: empty until 0.3 s, full at `duree`.
        {
            const QRectF piste(115, kCote - 58 - 6, 250, 6);
            p.setBrush(QColor(255, 255, 255, int(0.18 * 255)));
            p.drawRoundedRect(piste, 3, 3);
            // The length m_duree - 0.3 is positive because afficher() replaces durations of 0.3 s
            // or less. With 4 s, the bar fills from 0.3 to 4.0 on the timeline.
            const double part = m_remplir.valueForProgress(avancement(t, 0.3, m_duree - 0.3));
            // At zero the halo, 3 pixels wider on each side, would still show as a small blot at
            // the left end.
            if (part > 0) {
                const QRectF plein(piste.left(), piste.top(), 250 * part, 6);
                QColor halo = EcranDemarrage::lueur();
                halo.setAlphaF(0.35f);
                p.setBrush(halo);
                p.drawRoundedRect(plein.adjusted(-3, -3, 3, 3), 6, 6);
                // The gradient spans the whole track, not the filled part, so a given point keeps
                // its colour while the bar advances and pure white appears only when it is full.
                QLinearGradient remplissage(piste.left(), 0, piste.right(), 0);
                remplissage.setColorAt(0, EcranDemarrage::lueur());
                remplissage.setColorAt(1, Qt::white);
                p.setBrush(remplissage);
                p.drawRoundedRect(plein, 3, 3);
            }
        }
    }

private:
    // Draws the text twice, a dark copy 2 pixels lower and then the white one, which keeps it
    // legible over the sky. The size is in pixels, so the text keeps to the pixel boxes whatever
    // the font resolution of the desktop.
    static void texte(QPainter& p, const QString& contenu, int taille, QFont::Weight graisse, double espacement,
                      double alpha, const QRectF& cadre) {
        if (alpha <= 0)
            return;
        QFont police(QStringLiteral("sans-serif"));
        police.setPixelSize(taille);
        police.setWeight(graisse);
        police.setLetterSpacing(QFont::AbsoluteSpacing, espacement);
        p.setFont(police);
        p.setPen(QColor(0, 0, 0, int(0.35 * alpha * 255)));
        p.drawText(cadre.translated(0, 2), Qt::AlignCenter, contenu);
        QColor blanc(Qt::white);
        blanc.setAlphaF(float(alpha));
        p.setPen(blanc);
        p.drawText(cadre, Qt::AlignCenter, contenu);
        // The shapes painted after the labels count on having no pen; otherwise the bar would get
        // an outline.
        p.setPen(Qt::NoPen);
    }

    // The shipped picture when there is one, else a crescent moon drawn here.
    static QImage chargerLogo() {
        // The picture is prepared at the screen's pixel density: a ratio of 1.5 gives 300 pixels
        // for the 200 of the layout. Without a screen a ratio of 2 is assumed.
        const qreal echelle =
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 2.0;
        const int cote = int(200 * qMax<qreal>(1.0, echelle));
        QImage image(Ressources::chemin(QStringLiteral("logo/corvelune.png")));
        if (!image.isNull())
            return image.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image = QImage(cote, cote, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // From here on the drawing uses a 200 by 200 space, whatever the real pixel size.
        p.scale(cote / 200.0, cote / 200.0);
        p.setPen(Qt::NoPen);
        // A round badge of deep blue, lit from the top.
        QRadialGradient disque(QPointF(80, 60), 150);
        disque.setColorAt(0, QColor(70, 140, 220));
        disque.setColorAt(1, QColor(12, 40, 110));
        p.setBrush(disque);
        p.drawEllipse(QRectF(10, 10, 180, 180));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(140, 215, 255, 200), 3));
        p.drawEllipse(QRectF(11.5, 11.5, 177, 177));
        p.setPen(Qt::NoPen);
        // The crescent: a full moon with a shifted one taken away.
        QPainterPath lune;
        lune.addEllipse(QRectF(45, 40, 110, 110));
        QPainterPath ombre;
        ombre.addEllipse(QRectF(80, 25, 105, 105));
        QLinearGradient clair(45, 40, 155, 150);
        clair.setColorAt(0, QColor(255, 255, 255));
        clair.setColorAt(1, QColor(190, 230, 255));
        p.setBrush(clair);
        p.drawPath(lune.subtracted(ombre));
        // Three small four-pointed stars beside it.
        const auto scintille = [&p](QPointF c, double r) {
            QPainterPath etoile;
            etoile.moveTo(c.x(), c.y() - r);
            // Each side bends towards the centre, its control point, which makes the sides hollow
            // and the four tips sharp; `r` is the distance from the centre to a tip.
            etoile.quadTo(c, QPointF(c.x() + r, c.y()));
            etoile.quadTo(c, QPointF(c.x(), c.y() + r));
            etoile.quadTo(c, QPointF(c.x() - r, c.y()));
            etoile.quadTo(c, QPointF(c.x(), c.y() - r));
            p.setBrush(Qt::white);
            p.drawPath(etoile);
        };
        scintille(QPointF(140, 125), 12);
        scintille(QPointF(160, 95), 7);
        scintille(QPointF(125, 150), 5);
        return image;
    }

    QString m_version;
    QString m_chargement;
    double m_duree;
    double m_echelle;
    // Set by arreter(); until then closeEvent() refuses to close.
    bool m_fermeture = false;
    std::vector<Etoile> m_etoiles;
    QImage m_logo;
    QEasingCurve m_remplir;
    QVariantAnimation m_images;
    QElapsedTimer m_chrono;
};

EcranDemarrage::EcranDemarrage(QObject* parent) : QObject(parent), m_version(versionProgramme()) {
    bool ok = false;
    // An unset or non-numeric variable leaves `ok` false, and zero or a negative number is
    // refused, so the scale stays at 1 in these cases.
    const double echelle = qEnvironmentVariable("CORVELUNE_ECHELLE_DEMARRAGE").toDouble(&ok);
    if (ok && echelle > 0)
        m_echelle = echelle;
    m_applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
}

// The callback is posted to the application, not run here, so it does not execute while this
// object is being destroyed. If the closing timer has not fired yet, m_finEnAttente is still
// empty, and that timer calls the callback itself.
EcranDemarrage::~EcranDemarrage() {
    // Gone in the middle of its fade-out: the launch must still go on.
    if (m_finEnAttente)
        QTimer::singleShot(0, qApp, std::move(m_finEnAttente));
}

QColor EcranDemarrage::nuit() {
    return QColor::fromRgbF(0.02f, 0.07f, 0.2f, 1);
}
QColor EcranDemarrage::ciel() {
    return QColor::fromRgbF(0.1f, 0.3f, 0.62f, 1);
}
QColor EcranDemarrage::lueur() {
    return QColor::fromRgbF(0.55f, 0.85f, 1.0f, 1);
}

QWidget* EcranDemarrage::fenetre() const {
    return m_fenetre.get();
}

// Has no effect on a window already shown: its label and the spoken text were fixed by afficher().
void EcranDemarrage::definirVersion(const QString& version) {
    m_version = texteVersion(version);
}

// Zero and negative values are ignored, since temps() divides by the scale. A change while the
// window is shown would reach later fades but not its painted timeline.
void EcranDemarrage::definirEchelle(double echelle) {
    if (echelle > 0)
        m_echelle = echelle;
}

void EcranDemarrage::definirApplicationActive(std::function<bool()> active) {
    // An empty function is ignored because tenterAnnonce() calls the stored one without testing
    // it.
    if (active)
        m_applicationActive = std::move(active);
}

QString EcranDemarrage::texteAnnonce() const {
    return traduire("Chargement de corvelune, version %@.", {m_version});
}

// Real delay for a time on the timeline: 1.4 s at a scale of 0.05 gives 70 ms.
int EcranDemarrage::millisecondes(double secondes) const {
    return qMax(0, int(std::lround(secondes * 1000 * m_echelle)));
}

void EcranDemarrage::afficher(double duree, std::function<void()> fin) {
    if (qEnvironmentVariable("CORVELUNE_SANS_ECRAN_DEMARRAGE") == QLatin1String("1")) {
        // Even when the screen is skipped, the callback waits for the event loop, so afficher()
        // returns before it runs, as in the normal case. The timer hangs on qApp, so the callback
        // does not depend on this object staying alive.
        QTimer::singleShot(0, qApp, [fin = std::move(fin)] {
            if (fin)
                fin();
        });
        return;
    }
    // The bar starts at 0.3 s, so a duration that short would leave it no time to fill.
    if (duree <= 0.3)
        duree = kDureeParDefaut;
    // Kept so that both attempts speak the same version as the one displayed.
    m_texteAnnonce = texteAnnonce();
    m_fenetre = std::make_unique<FenetreDemarrage>(traduire("Version %@", {m_version}),
                                                   traduire("Chargement de corvelune…"), duree, m_echelle);
    FenetreDemarrage* fenetre = m_fenetre.get();
    if (QScreen* ecran = QGuiApplication::primaryScreen())
        fenetre->move(ecran->geometry().center() - fenetre->rect().center());
    // Must precede show(), or the window could flash fully opaque before the fade-in.
    fenetre->setWindowOpacity(0);
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
    fenetre->demarrer();

    // A child of the window, so it cannot outlive the object whose opacity it changes.
    auto* apparition = new QPropertyAnimation(fenetre, "windowOpacity", fenetre);
    apparition->setDuration(millisecondes(kFondu));
    apparition->setStartValue(0.0);
    apparition->setEndValue(1.0);
    apparition->start(QAbstractAnimation::DeleteWhenStopped);

    // The steps hold the screen weakly: once it is gone, they do nothing, except closing,
    // which still lets the launch go on.
    const QPointer<EcranDemarrage> moi(this);
    // The second attempt speaks only if the first did not find the program active.
    for (double instant : {0.6, 1.4})
        QTimer::singleShot(millisecondes(instant), Qt::PreciseTimer, qApp, [moi] {
            if (moi)
                moi->tenterAnnonce();
        });
    // With the default 4 s, closing starts at 4.1 s, leaving the full bar visible for a moment.
    // The lambda is mutable because it moves `fin` out to fermer().
    QTimer::singleShot(millisecondes(duree + 0.1), Qt::PreciseTimer, qApp, [moi, fin = std::move(fin)]() mutable {
        if (moi)
            moi->fermer(std::move(fin));
        else if (fin)
            fin();
    });
}

void EcranDemarrage::tenterAnnonce() {
    if (!m_fenetre || m_annonceFaite)
        return;
    // Another program may have kept the focus during the launch: take it back to speak.
    if (!m_applicationActive())
        m_fenetre->activateWindow();
    m_fenetre->raise();
    Annonceur::annoncer(m_texteAnnonce);
    // Tested again after speaking: if the program is still not active, the announcement is not
    // counted as made, and the later attempt repeats it.
    if (m_applicationActive())
        m_annonceFaite = true;
}

// Starts the fade-out and returns; the window goes and `fin` runs when the animation finishes.
// Without a window, `fin` runs at once.
void EcranDemarrage::fermer(std::function<void()> fin) {
    if (!m_fenetre) {
        if (fin)
            fin();
        return;
    }
    auto* disparition = new QPropertyAnimation(m_fenetre.get(), "windowOpacity", m_fenetre.get());
    disparition->setDuration(millisecondes(kFondu));
    // Starts from the current opacity, so there is no jump if it is not at 1.
    disparition->setStartValue(m_fenetre->windowOpacity());
    disparition->setEndValue(0.0);
    // An empty callback becomes one that does nothing, because the handler below takes an empty
    // m_finEnAttente as a sign that there is nothing left to do and would leave the window in
    // place.
    m_finEnAttente = fin ? std::move(fin) : [] {};
    const QPointer<EcranDemarrage> moi(this);
    connect(disparition, &QPropertyAnimation::finished, qApp, [moi] {
        if (!moi || !moi->m_finEnAttente)
            return;
        // Emptied before the call, so that neither a second signal nor the destructor can run the
        // callback again.
        const auto suite = std::exchange(moi->m_finEnAttente, nullptr);
        if (moi->m_fenetre) {
            moi->m_fenetre->arreter();
            moi->m_fenetre->hide();
            // Dropped from the event loop: this runs inside one of the window's own animations.
            moi->m_fenetre.release()->deleteLater();
        }
        // Comes last and through a local copy: the callback may destroy this screen, and no member
        // is touched afterwards.
        suite();
    });
    disparition->start();
}

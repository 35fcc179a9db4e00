// The speech engine over a fake sound server, recogniser and manual clock: how one listen ends
// and what it returns, how long speaking and the tone wait, and which voice is chosen.
#include "platform/Attente.h"
#include "support/EnvironnementTest.h"
#include "support/VoixFactice.h"
#include "voice/Dictation.h"
#include "voice/Voice.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

// Drives the listening, speaking, tone, voice choice and permission code through one shared fake,
// m_voix, and checks both what comes back and how much of its clock was used. A listening test
// fills an Ecoute script, ecouter queues it and runs a Dictation, and the script's events write
// into the TranscriptBox as the clock advances. Times are therefore clock seconds rather than real
// ones; only arretDemande_rattrapeLeRetard also waits in real time, for its own recogniser. init
// rebuilds the fake before each test, while hooks set outside it, on Attente and Beep, are cleared
// by the tests that set them.
class TestEcoute : public QObject {
    Q_OBJECT

    VoixFactice m_voix;

    using Ecoute = VoixFactice::Ecoute;
    // The text is captured by value because the event runs long after this call returns. The
    // timestamp is read inside the lambda, so it is the clock when the event fires and not when
    // the script was built; the pause after speech is measured from it.
    static Ecoute::Evenement partiel(double t, const QString& texte) {
        return {t, [texte](TranscriptBox& b) { b.mettre(texte, false, VoixFactice::maintenant()); }};
    }

    // Runs one listen with the defaults; the outcome as "heard:…", "failure:…" or "silence",
    // and how long it took.
    QString ecouter(const Ecoute& script, double& duree, Dictation* dictation = nullptr,
                    const std::function<bool()>& arret = {}) {
        // The script has to be queued before the listen starts, since nothing else passes it to
        // the engine.
        m_voix.ecoutes.push_back(script);
        Dictation locale;
        // A caller that wants to read lastNote or lastPeak afterwards, or to run two listens on
        // the same object, passes its own Dictation; otherwise one is made for this listen alone.
        Dictation& d = dictation ? *dictation : locale;
        m_voix.remettreChrono();
        // Listens for at most 15 s and ends 1.8 s after the last words. The expected durations in
        // the tables are built on these two numbers, so changing one here means changing them
        // there.
        const auto issue = d.ecouter(15, 1.8, arret);
        duree = m_voix.secondes();
        if (const auto* h = std::get_if<Dictation::Heard>(&issue))
            return QStringLiteral("heard:") + h->texte;
        if (const auto* f = std::get_if<Dictation::Failure>(&issue))
            return QStringLiteral("failure:") + f->message;
        // Whatever is neither heard text nor a failure reads as silence, so a new kind of outcome
        // would show up here under that name.
        return QStringLiteral("silence");
    }

private slots:
    // Qt calls this before each data row as well as each plain test. Assigning a new fake drops
    // the scripts, counters, flags and the aChaquePas hook of the previous row, and it is
    // installed again after that so the engine uses the new state.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_voix = VoixFactice();
        m_voix.installer();
    }

    // Each row gives the script number used by the switch in finDUneEcoute, the outcome as ecouter
    // words it, and the shortest and longest duration allowed. For the first row, words at 2.0 s,
    // the 1.8 s pause and the 0.25 s start give 4.05 s, with 0.2 s of slack for the steps.
    void finDUneEcoute_data() {
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<double>("dureeMin");
        QTest::addColumn<double>("dureeMax");
        // 0.25 s start pause, then 0.1 s passes.
        QTest::newRow("pause after speech") << 0 << "heard:bonjour" << 0.25 + 2.0 + 1.8 << 0.25 + 2.0 + 2.0;
        // A final result ends the listen at once: 1.25 s, without the 1.8 s pause on top.
        QTest::newRow("final result") << 1 << "heard:bonjour" << 0.25 + 1.0 << 0.25 + 1.15;
        // The recogniser closes the box with neither text nor error, which must not be reported to
        // the user as a failure.
        QTest::newRow("cancelled request is no failure") << 2 << "silence" << 0.25 + 1.0 << 0.25 + 1.15;
        // Words already received win over a later error. The error is what ends this listen, at
        // 1.25 s, because the pause after "bon" would have run until 0.25 + 0.5 + 1.8 = 2.55 s.
        QTest::newRow("error after text") << 3 << "heard:bon" << 0.25 + 1.0 << 0.25 + 1.15;
        QTest::newRow("error alone") << 4 << "failure:le serveur a disparu" << 0.25 + 1.0 << 0.25 + 1.15;
        // With a peak of 0.004 and no words, the listen runs its full 15 s and then blames the
        // microphone instead of returning silence.
        QTest::newRow("room silent: full timeout") << 5
                                                   << "failure:Le micro n'a capté aucun son pendant l'écoute. Vérifie "
                                                      "l'entrée sélectionnée dans Réglages Système, Son, Entrée, et le "
                                                      "niveau d'entrée."
                                                   << 0.25 + 15.0 << 0.25 + 15.15;
        // Together with the row above this fixes the limit: 0.004 is a dead microphone, 0.005 is a
        // quiet room where nobody spoke. The duration is the same and only the outcome differs.
        QTest::newRow("peak 0.005 is sound") << 6 << "silence" << 0.25 + 15.0 << 0.25 + 15.15;
        // A recogniser decoding at a third of the microphone's pace: the pause is the audio's,
        // 0.83 s between the words here, and 1.8 s of decoded audio after the last one.
        QTest::newRow("recogniser behind: short pause kept")
            << 7 << "heard:bonjour" << 0.25 + (1.0 + 1.8) * 3 << 0.25 + (1.0 + 1.8) * 3 + 0.2;
        // The pause runs out at 0.5 + 1.8 x 3 = 5.9 s after the start, before the second words
        // come at 9.0 s, so only "bon" is returned. The short pause row has its second words at
        // 3.0 s, in time to be kept.
        QTest::newRow("recogniser behind: long pause ends")
            << 8 << "heard:bon" << 0.25 + (0.5 / 3 + 1.8) * 3 << 0.25 + (0.5 / 3 + 1.8) * 3 + 0.2;
    }
    void finDUneEcoute() {
        QFETCH(int, cas);
        QFETCH(QString, attendu);
        QFETCH(double, dureeMin);
        QFETCH(double, dureeMax);
        Ecoute script;
        switch (cas) {
        case 0: // partial results keep coming; the pause counts from the last one
            // The spaces around the last text check that the returned words are trimmed; the
            // expected value has none.
            script.evenements = {partiel(0.5, QStringLiteral("bon")), partiel(2.0, QStringLiteral(" bonjour "))};
            break;
        case 1:
            script.evenements = {
                partiel(0.5, QStringLiteral("bon")),
                {1.0, [](TranscriptBox& b) { b.mettre(QStringLiteral("bonjour"), true, VoixFactice::maintenant()); }}};
            break;
        case 2:
            script.evenements = {{1.0, [](TranscriptBox& b) { b.terminer(); }}};
            break;
        case 3:
            script.evenements = {partiel(0.5, QStringLiteral("bon")),
                                 {1.0, [](TranscriptBox& b) { b.echouer(QStringLiteral("coupure")); }}};
            break;
        case 4:
            script.evenements = {{1.0, [](TranscriptBox& b) { b.echouer(QStringLiteral("le serveur a disparu")); }}};
            break;
        case 5:
            script.crete = 0.004f;
            break;
        case 6:
            script.crete = 0.005f;
            break;
        case 7:
            // One clock second now carries a third of a second of decoded audio. The 2.5 s between
            // the two partial results count as 0.83 s of pause, under the 1.8 s limit, whereas a
            // pause counted on the clock would have cut the listen before "bonjour".
            script.vitesse = 1.0 / 3;
            script.evenements = {partiel(0.5, QStringLiteral("bon")), partiel(3.0, QStringLiteral(" bonjour "))};
            break;
        case 8:
            script.vitesse = 1.0 / 3;
            script.evenements = {partiel(0.5, QStringLiteral("bon")), partiel(9.0, QStringLiteral("bonjour"))};
            break;
        }
        double duree = 0;
        QCOMPARE(ecouter(script, duree), attendu);
        // The margin of a millionth absorbs the rounding of many small clock steps added together,
        // so a duration exactly on a bound still passes.
        QVERIFY2(duree >= dureeMin - 1e-6 && duree <= dureeMax + 1e-6, qPrintable(QString::number(duree)));
    }

    void arretDemande_attendLeFinalPuisRepond() {
        // The stop predicate ends the listen; the recogniser still gets up to 2.5 s for its final
        // result, and what was heard so far is returned.
        Ecoute script;
        script.evenements = {partiel(0.3, QStringLiteral("presque"))};
        // The fake recogniser gives no final result once the audio ends, so the whole 2.5 s of
        // grace is spent. With a final result the listen would end sooner and the lower bound of
        // 3.5 s would not be reached.
        script.finAuFinal = false;
        bool arret = false;
        // The hook runs as the clock steps and raises the flag at 1.0 s, counted from the reset in
        // ecouter, so the 0.25 s start pause is included. The partial text, due at about 0.55 s,
        // is in the box by then.
        m_voix.aChaquePas = [&] { arret = m_voix.secondes() >= 1.0; };
        double duree = 0;
        QCOMPARE(ecouter(script, duree, nullptr, [&] { return arret; }), QStringLiteral("heard:presque"));
        QVERIFY2(duree >= 1.0 + 2.5 && duree <= 1.15 + 2.55, qPrintable(QString::number(duree)));
    }

    void arretDemande_rattrapeLeRetard() {
        // The stop comes while the recogniser is still three blocks behind the microphone: it first
        // decodes what was captured until then, and the words it finds there are the answer.
        struct Micro : EntreeAudio {
            // Delivers its three blocks from inside the start call, so all the audio is captured
            // before the listen can look at the stop predicate. The default result returned stands
            // for a successful start.
            Demarrage demarrer(std::function<void(const qint16*, int)> bloc) override {
                const std::vector<qint16> echantillons(kBloc, 3000);
                for (int i = 0; i < 3; ++i)
                    bloc(echantillons.data(), kBloc);
                return {};
            }
            void arreter() override {}
        };
        // Holds each block until the test opens the gate, which is how the recogniser is kept
        // behind. The gate and the counter are atomics owned by the test and held by reference,
        // because traiter has to run on another thread than the hook that opens the gate; on the
        // same one it would wait forever.
        struct Lent : Reconnaisseur {
            std::atomic<bool>& ouvert;
            std::atomic<int>& blocs;
            std::shared_ptr<TranscriptBox> boite;
            Lent(std::atomic<bool>& o, std::atomic<int>& b) : ouvert(o), blocs(b) {}
            bool disponible() override { return true; }
            void commencer(std::shared_ptr<TranscriptBox> b) override { boite = std::move(b); }
            void traiter(const qint16*, int nombre) override {
                // Sleeps in real time because the manual clock is moved by the listen itself, and
                // a wait on it here could not tell when the gate opens.
                while (!ouvert.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The counter is stored last, after the text and the position are in the box. When
                // the test sees 3, "un deux trois" is therefore already readable. The position is
                // samples decoded so far, block number times block size: the third block ends at 3
                // x kBloc.
                const int n = blocs.load() + 1;
                boite->mettre(n == 3 ? QStringLiteral("un deux trois") : QStringLiteral("un"), false,
                              VoixFactice::maintenant(), qint64(n) * nombre);
                boite->avancer(qint64(n) * nombre);
                blocs.store(n);
            }
            // Repeats whatever text the box holds as the final result. If the engine ended the
            // audio before the three blocks were decoded, the answer would be shorter than "un
            // deux trois" and the test would fail.
            void finirAudio() override { boite->mettre(boite->lire().text, true, VoixFactice::maintenant()); }
            void annuler() override { boite->terminer(); }
        };
        std::atomic<bool> ouvert{false};
        std::atomic<int> blocs{0};
        // Replaces the scripted microphone and recogniser for this test, which is why the Ecoute
        // passed to ecouter below is an empty one.
        EntreeAudio::installerFabrique([] { return std::make_unique<Micro>(); });
        Reconnaisseur::installerFabrique(
            [&](const QString&) -> std::unique_ptr<Reconnaisseur> { return std::make_unique<Lent>(ouvert, blocs); });
        // The recogniser gets the processor back two seconds after the stop.
        m_voix.aChaquePas = [&] {
            if (m_voix.secondes() < 2.0)
                return;
            ouvert = true;
            // Keeps the clock still while the other thread decodes, so the catching up costs no
            // clock time and the upper bound of 2.2 s can hold. The wait is limited to 10000
            // sleeps of 1 ms, so a recogniser that never finishes fails the test instead of
            // hanging it.
            for (int i = 0; i < 10000 && blocs.load() < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        double duree = 0;
        // The stop is already asked for at the first look, yet the answer must wait for the gate
        // at 2.0 s and contain the words of the third block.
        QCOMPARE(ecouter(Ecoute{}, duree, nullptr, [] { return true; }), QStringLiteral("heard:un deux trois"));
        QCOMPARE(blocs.load(), 3);
        QVERIFY2(duree >= 2.0 && duree <= 2.2, qPrintable(QString::number(duree)));
    }

    void derniereNoteEtNiveau() {
        // After a failure reached with the microphone running, the peak is kept and the note says
        // nothing was recognised.
        Dictation dictation;
        Ecoute script;
        // Under the 0.005 limit, so the listen fails for lack of sound while still having a peak
        // to report.
        script.crete = 0.003f;
        double duree = 0;
        QVERIFY(ecouter(script, duree, &dictation).startsWith(QStringLiteral("failure:Le micro n'a capté")));
        QCOMPARE(dictation.lastNote, QStringLiteral("(rien de reconnu)"));
        // The peak is compared with a tolerance because the level may pass through 16-bit samples,
        // where one step is about 0.00003.
        QVERIFY(qAbs(dictation.lastPeak - 0.003f) < 0.0002f);
        // The same Dictation listens a second time, which shows that the note of the failed listen
        // is replaced, and by the trimmed text.
        QVERIFY(ecouter(VoixFactice::dit(QStringLiteral("  bonjour  ")), duree, &dictation) == "heard:bonjour");
        QCOMPARE(dictation.lastNote, QStringLiteral("bonjour"));
    }

    // The state travels as an int and is cast back to the enum in the test, so the column needs no
    // registered metatype.
    void microIndisponible_data() {
        QTest::addColumn<int>("etat");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("no sound server") << int(EntreeAudio::Demarrage::aucuneEntree)
                                         << "failure:Aucune entrée audio n'est disponible. Vérifiez le micro dans les "
                                            "Réglages Système.";
        QTest::newRow("start refused") << int(EntreeAudio::Demarrage::echec)
                                       << "failure:Le micro n'a pas pu démarrer : Accès refusé";
    }
    void microIndisponible() {
        QFETCH(int, etat);
        QFETCH(QString, attendu);
        Ecoute script;
        script.demarrage.etat = decltype(script.demarrage.etat)(etat);
        // Set for both rows, but only the refused start quotes it; without an input device the
        // sentence is fixed and this text must not appear in it.
        script.demarrage.detail = QStringLiteral("Accès refusé");
        double duree = 0;
        QCOMPARE(ecouter(script, duree), attendu);
        // The bound lies just above the 0.25 s start pause: a microphone that did not start must
        // not cost the 15 s of listening.
        QVERIFY(duree < 0.3);
    }

    // Availability is checked before the microphone is touched: the count of listens begun stays
    // at 0 and the peak at 0, and the failure is about recognition instead of the silent input.
    void sansReconnaisseur_echoueSansEcouter() {
        m_voix.reconnaisseurDisponible = false;
        Dictation dictation;
        QVERIFY(!dictation.disponible());
        double duree = 0;
        QCOMPARE(ecouter(Ecoute{}, duree, &dictation),
                 QStringLiteral("failure:La reconnaissance vocale n'est pas disponible sur ce Mac pour la langue de "
                                "corvelune."));
        QCOMPARE(m_voix.ecoutesCommencees, 0);
        QCOMPARE(dictation.lastPeak, 0.0f);
    }

    void direAttendLaFinDeLaParole() {
        m_voix.dureeParole = 2.0;
        m_voix.remettreChrono();
        Voice::partage().dire(QStringLiteral("Bonjour"));
        // dire returns only once speaking is over: 2.0 s of speech and 0.12 s after it.
        QVERIFY(qAbs(m_voix.secondes() - 2.12) < 0.06);
        // A speech server that never starts: 3 s, then 0.12 s.
        m_voix.muette = true;
        m_voix.remettreChrono();
        Voice::partage().dire(QStringLiteral("Bonjour"));
        QVERIFY2(qAbs(m_voix.secondes() - 3.12) < 0.06, qPrintable(QString::number(m_voix.secondes())));
        // The text reaches the speech server both times, including the time it never starts to
        // speak.
        QCOMPARE(m_voix.dits, QStringList({"Bonjour", "Bonjour"}));
    }

    void attentesAbandonneesQuandLApplicationQuitte() {
        bool quitte = false;
        Attente::definirAbandon([&] { return quitte; });
        m_voix.aChaquePas = [&] { quitte = m_voix.secondes() >= 0.5; };
        m_voix.remettreChrono();
        // The empty condition can never end the wait, so only the abandon predicate or the 60 s
        // limit can. The predicate turns true at 0.5 s and the wait must be over by 0.6 s.
        QVERIFY(!attendreJusqua({}, 60));
        QVERIFY(m_voix.secondes() < 0.6);
        // The predicate is global and refers to a local of this test, so it has to be removed
        // before returning or later waits would call it.
        Attente::definirAbandon({});
    }

    void bip() {
        // With a sound server: the tone's samples are played and the call lasts delay, length and
        // 0.2 s. Without one: the system beep, at once after the delay.
        int bipsSysteme = 0;
        Beep::definirBipSysteme([&] { ++bipsSysteme; });
        m_voix.remettreChrono();
        Beep::partage().jouer();
        // 0.3 s of delay, 0.14 s of tone and 0.2 s after it make 0.64 s.
        QVERIFY(qAbs(m_voix.secondes() - 0.64) < 0.06);
        QCOMPARE(m_voix.sons().tampons.size(), 1);
        // 0.14 s at 44100 Hz is 6174 samples of two bytes on one channel, 12348 bytes in all.
        QCOMPARE(m_voix.sons().tampons.first().size(), qsizetype(0.14 * 44100) * 2);
        QCOMPARE(bipsSysteme, 0);

        // With the server gone only the 0.3 s delay remains, and the system beep must sound
        // exactly once.
        m_voix.sons().serveur = false;
        m_voix.remettreChrono();
        Beep::partage().jouer();
        QVERIFY(qAbs(m_voix.secondes() - 0.3) < 0.06);
        QCOMPARE(bipsSysteme, 1);
        // The hook counts into a local variable, so it is taken off before that variable goes
        // away.
        Beep::definirBipSysteme({});
    }

    void enveloppeDuBip() {
        // A sine at 0.35 of full scale, rising over 10 ms and falling over the last 35 ms.
        const int taux = 44100;
        const QByteArray tampon = Beep::tampon(0.14, 880, taux);
        const auto* s = reinterpret_cast<const qint16*>(tampon.constData());
        const int n = int(tampon.size() / 2);
        // Highest absolute sample between two times in seconds, as a fraction of full scale. The
        // end is cut to the buffer's length, so a window reaching the last sample does not read
        // past it.
        auto crete = [&](double debut, double fin) {
            int pic = 0;
            for (int i = int(debut * taux); i < std::min(n, int(fin * taux)); ++i)
                pic = std::max(pic, std::abs(int(s[i])));
            return pic / 32767.0;
        };
        QCOMPARE(s[0], qint16(0));
        // After 3 ms of a 10 ms rise the level can be at most 0.3 of 0.35, that is 0.105, plus a
        // margin of 0.01.
        QVERIFY(crete(0.0, 0.003) < 0.35 * 0.3 + 0.01);
        // This window lies after the rise, which ends at 10 ms, and before the fall, which starts
        // at 140 - 35 = 105 ms, so the full level must be reached in it.
        QVERIFY(qAbs(crete(0.02, 0.1) - 0.35) < 0.005);
        // In the last 5 ms of the 35 ms fall at most a seventh of the level is left: 0.05, plus
        // the margin. A tone cut off at full level would click.
        QVERIFY(crete(0.135, 0.14) < 0.35 * 5 / 35.0 + 0.01);
    }

    void choixDeLaVoix_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("attendu");
        // Thomas has the exact region, but Amelie, a female voice from fr-CA, is still preferred.
        QTest::newRow("female beats exact region") << "fr-FR"
                                                   << "Amelie";
        // Ben has no voice type and Bob is male2, both in the exact region. Neither gains from it,
        // so the first listed wins, and Joe falls behind for his en-US region.
        QTest::newRow("exact region, first of equals") << "en-GB"
                                                       << "Ben";
        // Voices tagged only "es" are accepted for es-ES, and between two equal ones the order of
        // the list decides.
        QTest::newRow("ties keep the listed order") << "es-ES"
                                                    << "Pablo";
        QTest::newRow("no voice") << "it-IT"
                                  << "";
    }
    void choixDeLaVoix() {
        QFETCH(QString, tag);
        QFETCH(QString, attendu);
        const QList<VoixInstallee> voix = {
            {QStringLiteral("Thomas"), QStringLiteral("fr-FR"), QStringLiteral("male1")},
            {QStringLiteral("Amelie"), QStringLiteral("fr-CA"), QStringLiteral("female1")},
            {QStringLiteral("Joe"), QStringLiteral("en-US"), QStringLiteral("male1")},
            {QStringLiteral("Ben"), QStringLiteral("en-GB"), QString()},
            {QStringLiteral("Bob"), QStringLiteral("en-GB"), QStringLiteral("male2")},
            {QStringLiteral("Pablo"), QStringLiteral("es"), QString()},
            {QStringLiteral("Jorge"), QStringLiteral("es"), QString()},
        };
        const auto choisie = Voice::choisirVoix(voix, tag);
        // No choice at all is turned into an empty name, which is what the it-IT row expects.
        QCOMPARE(choisie ? choisie->nom : QString(), attendu);
    }

    void autorisations_data() {
        using S = Autorisations::Statut;
        QTest::addColumn<int>("micro");
        QTest::addColumn<int>("reponse"); // -1 never answers, 0 refused, 1 granted
        QTest::addColumn<int>("reconnaissance");
        QTest::addColumn<QString>("debut"); // start of the sentence, empty when authorised
        QTest::addColumn<bool>("reconnaissanceDemandee");
        QTest::newRow("both authorised") << int(S::autorise) << -1 << int(S::autorise) << "" << false;
        // A refused microphone ends the check. Recognition is left undecided here precisely so
        // that asking for it would be noticed.
        QTest::newRow("micro refused: recognition never asked")
            << int(S::refuse) << -1 << int(S::indecis) << "L'application n'a pas accès au micro" << false;
        QTest::newRow("micro granted when asked") << int(S::indecis) << 1 << int(S::autorise) << "" << false;
        // A question that gets no answer within 180 s is treated like a refusal, with the same
        // sentence.
        QTest::newRow("micro undecided after 180 s")
            << int(S::indecis) << -1 << int(S::autorise) << "L'application n'a pas accès au micro" << false;
        QTest::newRow("recognition asked") << int(S::autorise) << -1 << int(S::indecis) << "" << true;
        QTest::newRow("recognition refused") << int(S::autorise) << -1 << int(S::refuse)
                                             << "L'application n'a pas accès à la reconnaissance vocale" << false;
    }
    void autorisations() {
        QFETCH(int, micro);
        QFETCH(int, reponse);
        QFETCH(int, reconnaissance);
        QFETCH(QString, debut);
        QFETCH(bool, reconnaissanceDemandee);
        m_voix.micro = Autorisations::Statut(micro);
        // For -1 the fake's answer is left unset, which is how it comes to never reply.
        if (reponse >= 0)
            m_voix.reponseMicro = reponse == 1;
        m_voix.reconnaissance = Autorisations::Statut(reconnaissance);
        m_voix.remettreChrono();
        const auto phrase = verifierAutorisations();
        QCOMPARE(phrase.value_or(QString()).left(debut.size()), debut);
        // Needed beside the comparison above: with an empty expected start, left(0) is empty for
        // any sentence, and an unexpected refusal would pass.
        QCOMPARE(phrase.has_value(), !debut.isEmpty());
        QCOMPARE(m_voix.reconnaissanceDemandee, reconnaissanceDemandee);
        // Only an unanswered question uses up the wait, and the manual clock lets those three
        // minutes pass without real waiting.
        if (micro == int(Autorisations::Statut::indecis) && reponse < 0)
            QVERIFY(qAbs(m_voix.secondes() - 180) < 0.1);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestEcoute)
#include "tst_ecoute.moc"

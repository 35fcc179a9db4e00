// Unpacking writes plain files and folders under "corvelune/" only, with sane modes, and
// refuses the whole archive at the first entry or limit that does not hold.
#include "OutilsMiseAJour.h"
#include "support/EnvironnementTest.h"
#include "updater/DeballageArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive_entry.h>

using DeballageArchive::Entree;

// Feeds zip archives made in memory to DeballageArchive and checks the verdict, then what landed
// on disk. The entree rows call verifierEntree directly, with no archive involved; the other tests
// go through the deballer helper, which writes the zip and unpacks it into "contenu". They share
// m_dossier, which init points at a new folder before each test function or row, so the helper
// must run after init.
class TestDeballageArchive : public QObject {
    Q_OBJECT

    QString m_dossier;

    // Can be called several times in one test: a.zip is truncated and rewritten, and mkpath
    // accepts a "contenu" that already exists. Whatever a test put there beforehand, such as a
    // link, is therefore still present when unpacking starts.
    DeballageArchive::Resultat deballer(const QList<EntreeZip>& entrees,
                                        const DeballageArchive::Limites& limites = {}) {
        const QString archive = m_dossier + QStringLiteral("/a.zip");
        QFile fichier(archive);
        fichier.open(QIODevice::WriteOnly);
        fichier.write(archiveZip(entrees));
        fichier.close();
        QDir().mkpath(m_dossier + QStringLiteral("/contenu"));
        return DeballageArchive::deballer(archive, m_dossier + QStringLiteral("/contenu"), limites);
    }

private slots:
    void init() {
        // Static because QtTest runs init before every test function and data row: the counter
        // gives deballage1, deballage2 and so on, so no run sees another's files.
        static int numero = 0;
        m_dossier = EnvironnementTest::courant().racine() + QStringLiteral("/deballage%1").arg(++numero);
        QDir().mkpath(m_dossier);
    }

    void entree_data() {
        QTest::addColumn<QByteArray>("chemin");
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("lienDur");
        QTest::addColumn<bool>("lienSymbolique");
        QTest::addColumn<QString>("attendu"); // empty: refused
        QTest::newRow("fichier") << QByteArray("corvelune/bin/corvelune") << uint(AE_IFREG) << false << false
                                 << "corvelune/bin/corvelune";
        // Folder entries end with a slash, which the returned path drops: "corvelune/" gives
        // "corvelune".
        QTest::newRow("dossier racine") << QByteArray("corvelune/") << uint(AE_IFDIR) << false << false << "corvelune";
        QTest::newRow("dossier") << QByteArray("corvelune/bin/") << uint(AE_IFDIR) << false << false << "corvelune/bin";
        // The top name is accepted as a folder only; as a regular file it is refused.
        QTest::newRow("racine en fichier") << QByteArray("corvelune") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("remontée") << QByteArray("corvelune/../x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("remontée finale") << QByteArray("corvelune/..") << uint(AE_IFDIR) << false << false << "";
        QTest::newRow("point") << QByteArray("corvelune/./x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("absolu") << QByteArray("/corvelune/x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("double barre") << QByteArray("corvelune//x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("fichier à barre finale") << QByteArray("corvelune/x/") << uint(AE_IFREG) << false << false << "";
        // Shares its first nine characters with "corvelune", so a bare prefix test would let it
        // through; the name has to end at the slash.
        QTest::newRow("autre racine") << QByteArray("corvelune2/x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("racine en casse") << QByteArray("Corvelune/x") << uint(AE_IFREG) << false << false << "";
        QTest::newRow("vide") << QByteArray() << uint(AE_IFREG) << false << false << "";
        // The byte 0xff never occurs in valid UTF-8. The column holds raw bytes so that such a
        // name reaches the check undecoded.
        QTest::newRow("UTF-8 invalide") << QByteArray("corvelune/\xff") << uint(AE_IFREG) << false << false << "";
        // A hard link has the type of a regular file here, so only the lienDur flag can get it
        // refused.
        QTest::newRow("lien dur") << QByteArray("corvelune/x") << uint(AE_IFREG) << true << false << "";
        QTest::newRow("lien symbolique") << QByteArray("corvelune/x") << uint(AE_IFLNK) << false << true << "";
        QTest::newRow("périphérique") << QByteArray("corvelune/x") << uint(AE_IFCHR) << false << false << "";
        QTest::newRow("bloc") << QByteArray("corvelune/x") << uint(AE_IFBLK) << false << false << "";
        QTest::newRow("tube") << QByteArray("corvelune/x") << uint(AE_IFIFO) << false << false << "";
        QTest::newRow("accents") << QByteArray("corvelune/données/é.txt") << uint(AE_IFREG) << false << false
                                 << "corvelune/données/é.txt";
    }
    void entree() {
        QFETCH(QByteArray, chemin);
        QFETCH(uint, type);
        QFETCH(bool, lienDur);
        QFETCH(bool, lienSymbolique);
        QFETCH(QString, attendu);
        const auto resultat = DeballageArchive::verifierEntree(Entree{chemin, type, lienDur, lienSymbolique});
        // A refusal is an empty optional, which value_or turns into the empty string used in the
        // rows.
        QCOMPARE(resultat.value_or(QString()), attendu);
    }

    // Modes are masked: executables 0755, other files 0644, folders 0755.
    void modes() {
        QList<EntreeZip> entrees = entreesProgramme(QStringLiteral("1.1"), QStringLiteral("id"));
        // Entries are changed by position: 2 is the program, 3 the manifest. 0104777 is a regular
        // file (0100000) with setuid (04000) and 0777.
        entrees[2].mode = 0104777; // setuid, writable by all
        entrees[3].mode = 0100666;
        entrees << EntreeZip{"corvelune/partage/", {}, 041777};
        QCOMPARE(deballer(entrees), DeballageArchive::Resultat::Deballee);
        const QString racine = m_dossier + QStringLiteral("/contenu/corvelune");
        // Qt keeps one hex digit each for owner, current user, group and others, so 0755 reads as
        // 0x7755 when the owner is the one asking.
        auto mode = [](const QString& chemin) { return uint(QFile(chemin).permissions()) & 0x7777; };
        QCOMPARE(mode(racine + "/bin/corvelune"), mode(racine + "/bin")); // 0755 both
        QVERIFY(QFileInfo(racine + "/bin/corvelune").isExecutable());
        QVERIFY(!(QFile(racine + "/bin/corvelune").permissions() & QFileDevice::WriteOther));
        QVERIFY(!(QFile(racine + "/manifest.json").permissions() & (QFileDevice::WriteOther | QFileDevice::ExeOwner)));
        QVERIFY(!(QFile(racine + "/partage").permissions() & QFileDevice::WriteOther));
        QFileInfo info(racine + "/bin/corvelune");
        QCOMPARE(info.ownerId(), uint(::getuid()));
    }

    void limites() {
        const QList<EntreeZip> entrees = entreesProgramme(QStringLiteral("1.1"), QStringLiteral("id"));
        // The first limit counts entries and is inclusive: this archive passes at 4 and is refused
        // at 3, while 1 MiB leaves the size limit out of play.
        QCOMPARE(deballer(entrees, {4, 1 << 20}), DeballageArchive::Resultat::Deballee);
        QDir(m_dossier + QStringLiteral("/contenu")).removeRecursively();
        QCOMPARE(deballer(entrees, {3, 1 << 20}), DeballageArchive::Resultat::Refusee);
        QDir(m_dossier + QStringLiteral("/contenu")).removeRecursively();
        // Two entries out of ten allowed, so only size can refuse: 1000 unpacked bytes against
        // 999.
        QCOMPARE(deballer({{"corvelune/", {}, 040755}, {"corvelune/gros", QByteArray(1000, 'a')}}, {10, 999}),
                 DeballageArchive::Resultat::Refusee);
    }

    // A symlink already in the destination is never followed.
    void lienDejaPresent() {
        const QString dehors = m_dossier + QStringLiteral("/dehors");
        QDir().mkpath(dehors);
        // QFile::link does not create parent folders, so "contenu" has to exist before the link is
        // placed in it.
        QDir().mkpath(m_dossier + QStringLiteral("/contenu"));
        QFile::link(dehors, m_dossier + QStringLiteral("/contenu/corvelune"));
        // The path "corvelune/x" is acceptable in itself, so the refusal comes from the link
        // standing where the top folder should be.
        QCOMPARE(deballer({{"corvelune/x", "x"}}), DeballageArchive::Resultat::Refusee);
        QVERIFY(QDir(dehors).isEmpty());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestDeballageArchive)
#include "tst_deballageArchive.moc"

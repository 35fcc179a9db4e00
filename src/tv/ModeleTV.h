#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One programme of the listings. Instants are in UTC; every programme of a channel shares its
// channel's identifier (one QString, so a full guide does not hold 116 000 copies).
struct EmissionTV {
    QString chaine;
    QDateTime debut;
    std::optional<QDateTime> fin;
    QString titre;
    std::optional<QString> resume;
    std::optional<QString> resumeComplet;
};

// One channel of the displayed list.
struct ChaineTV {
    QString identifiant;
    QString nom;
    std::optional<int> numero;

    bool operator==(const ChaineTV&) const = default;
};

// The internet-box operators, in the order the question lists them.
enum class OperateurTV { free, orange, sfr, bouygues };

inline constexpr std::array<OperateurTV, 4> kOperateursTV = {OperateurTV::free, OperateurTV::orange, OperateurTV::sfr,
                                                             OperateurTV::bouygues};

QString valeurOperateur(OperateurTV operateur);  // "free" (settings, stamps)
QString libelle(OperateurTV operateur);          // "Free (Freebox)", translated
QString cleConfiguration(OperateurTV operateur); // "oqee" (the channel-list file)

// The user's channel choice: the TNT channels, or one operator's.
class ChoixTV {
public:
    static ChoixTV tnt() { return ChoixTV(); }
    static ChoixTV fournisseur(OperateurTV operateur) { return ChoixTV(operateur); }

    bool estTNT() const { return !m_operateur; }
    std::optional<OperateurTV> operateur() const { return m_operateur; }

    // The stored form: "tnt" or the operator's value.
    QString valeur() const;
    // "chaînes de la TNT" or "chaînes de Free (Freebox)", translated.
    QString descriptionChaines() const;

    bool operator==(const ChoixTV&) const = default;

    // The setting that holds the stored form.
    static QString cle() { return QStringLiteral("tv.choix"); }

private:
    ChoixTV() = default;
    explicit ChoixTV(OperateurTV operateur) : m_operateur(operateur) {}
    std::optional<OperateurTV> m_operateur;
};

// Exactly "tnt" or one of the four operator values; anything else gives none.
std::optional<ChoixTV> choixDepuisValeur(const QString& valeur);
// The choice stored under "tv.choix", or none.
std::optional<ChoixTV> choixEnregistre();
void enregistrerChoix(const ChoixTV& choix);

// Case and diacritics folded (French rules): "Après-Demain" gives "apres-demain".
QString plierTexte(const QString& texte);
// The Unicode letter and number categories.
bool estLettreOuChiffre(char32_t point);
// A channel name's key: lower case, accents and other marks dropped, only letters and numbers.
QString normaliserNomChaine(const QString& nom);

// The text cut at Unicode whitespace. With `sansVides`, runs of blanks and blanks at either end
// give no piece; `maxCoupes` >= 0 leaves the rest after the last cut whole.
QStringList decouperMots(const QString& texte, int maxCoupes = -1, bool sansVides = true);
// The words of a text joined by single spaces.
QString replierBlancs(const QString& texte);

// Number of user-perceived characters of a text.
qsizetype longueurPercue(QStringView texte);

#include "contacts/ReponsesGoogle.h"

#include "contacts/RegleContact.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {
// A strict JSON reader (RFC 8259) that builds nothing but the members asked for: Google's pages
// run to megabytes, and a general document tree costs several times the reading itself. Every
// byte is still checked: invalid UTF-8, a bad escape, a lone surrogate, a trailing comma or
// anything after the top-level object fails the whole reading.
class LecteurJson {
public:
    explicit LecteurJson(const QByteArray& octets)
        : m_p(octets.constData()), m_fin(octets.constData() + octets.size()) {}

    // The whole text: one object, each member handed to `membre`, nothing after it.
    template <typename F> bool document(F membre) {
        if (!utf8Valide())
            return false;
        espaces();
        if (!regarder('{') || !objet(membre))
            return false;
        espaces();
        return m_p == m_fin;
    }

    // An object, at its "{": `membre(cle)` must read or skip the value of each member.
    template <typename F> bool objet(F membre) {
        if (++m_profondeur > kProfondeurMax)
            return false;
        ++m_p;
        espaces();
        if (regarder('}')) {
            ++m_p;
            --m_profondeur;
            return true;
        }
        for (;;) {
            espaces();
            if (!regarder('"'))
                return false;
            std::string cleDecodee;
            std::string_view cle;
            if (!chaine(nullptr, &cle, &cleDecodee))
                return false;
            espaces();
            if (!regarder(':'))
                return false;
            ++m_p;
            espaces();
            if (!membre(cle))
                return false;
            espaces();
            if (regarder(',')) {
                ++m_p;
                continue;
            }
            if (!regarder('}'))
                return false;
            ++m_p;
            --m_profondeur;
            return true;
        }
    }

    // An array, at its "[": `element()` must read or skip each element.
    template <typename F> bool tableau(F element) {
        if (++m_profondeur > kProfondeurMax)
            return false;
        ++m_p;
        espaces();
        if (regarder(']')) {
            ++m_p;
            --m_profondeur;
            return true;
        }
        for (;;) {
            espaces();
            if (!element())
                return false;
            espaces();
            if (regarder(',')) {
                ++m_p;
                continue;
            }
            if (!regarder(']'))
                return false;
            ++m_p;
            --m_profondeur;
            return true;
        }
    }

    // A text member: null leaves it absent, any other type fails.
    bool texte(std::optional<QString>& sortie) {
        if (nul()) {
            sortie.reset();
            return true;
        }
        if (!regarder('"'))
            return false;
        QString lu;
        if (!chaine(&lu, nullptr, nullptr))
            return false;
        sortie = std::move(lu);
        return true;
    }

    // A list member of objects, each read by `lireElement(objet)`: null leaves it empty.
    template <typename T, typename F> bool liste(QList<T>& sortie, F lireElement) {
        sortie.clear();
        if (nul())
            return true;
        if (!regarder('['))
            return false;
        return tableau([&] {
            if (!regarder('{'))
                return false;
            T element;
            if (!lireElement(element))
                return false;
            sortie.append(std::move(element));
            return true;
        });
    }

    // Any value, checked and left aside.
    bool sauter() {
        if (m_p == m_fin)
            return false;
        switch (*m_p) {
        case '"':
            return chaine(nullptr, nullptr, nullptr);
        case '{':
            return objet([this](std::string_view) { return sauter(); });
        case '[':
            return tableau([this] { return sauter(); });
        case 't':
            return mot("true");
        case 'f':
            return mot("false");
        case 'n':
            return nul();
        default:
            return nombre();
        }
    }

private:
    static constexpr int kProfondeurMax = 256;

    bool regarder(char c) const { return m_p != m_fin && *m_p == c; }
    void espaces() {
        while (m_p != m_fin && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool mot(std::string_view attendu) {
        if (size_t(m_fin - m_p) < attendu.size() || std::memcmp(m_p, attendu.data(), attendu.size()) != 0)
            return false;
        m_p += attendu.size();
        return true;
    }
    bool nul() { return mot("null"); }
    static bool chiffre(char c) { return c >= '0' && c <= '9'; }
    bool chiffres() {
        const char* debut = m_p;
        while (m_p != m_fin && chiffre(*m_p))
            ++m_p;
        return m_p != debut;
    }
    bool nombre() {
        if (regarder('-'))
            ++m_p;
        if (regarder('0'))
            ++m_p;
        else if (!chiffres())
            return false;
        if (regarder('.')) {
            ++m_p;
            if (!chiffres())
                return false;
        }
        if (regarder('e') || regarder('E')) {
            ++m_p;
            if (regarder('+') || regarder('-'))
                ++m_p;
            if (!chiffres())
                return false;
        }
        return true;
    }

    bool quatreHex(char32_t& valeur) {
        if (m_fin - m_p < 4 || *m_p == '+' || *m_p == '-')
            return false;
        unsigned lu = 0;
        const auto [fin, erreur] = std::from_chars(m_p, m_p + 4, lu, 16);
        if (erreur != std::errc() || fin != m_p + 4)
            return false;
        valeur = char32_t(lu);
        m_p += 4;
        return true;
    }

    // A string, at its opening quote. Its text goes to `texte` (as a QString), or to `vue` (the raw
    // bytes when there is no escape, else `decodee`'s), or nowhere.
    bool chaine(QString* texte, std::string_view* vue, std::string* decodee) {
        ++m_p;
        const char* debut = m_p;
        while (m_p != m_fin && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        if (m_p == m_fin || static_cast<unsigned char>(*m_p) < 0x20)
            return false;
        if (*m_p == '"') {
            if (texte)
                *texte = QString::fromUtf8(debut, m_p - debut);
            if (vue)
                *vue = std::string_view(debut, size_t(m_p - debut));
            ++m_p;
            return true;
        }
        std::string tampon(debut, size_t(m_p - debut));
        while (m_p != m_fin && *m_p != '"') {
            const char c = *m_p;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                tampon += c;
                ++m_p;
                continue;
            }
            if (++m_p == m_fin)
                return false;
            const char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                tampon += e;
                break;
            case 'b':
                tampon += '\b';
                break;
            case 'f':
                tampon += '\f';
                break;
            case 'n':
                tampon += '\n';
                break;
            case 'r':
                tampon += '\r';
                break;
            case 't':
                tampon += '\t';
                break;
            case 'u': {
                char32_t point = 0;
                if (!quatreHex(point))
                    return false;
                if (point >= 0xDC00 && point <= 0xDFFF)
                    return false; // a low surrogate alone
                if (point >= 0xD800 && point <= 0xDBFF) {
                    char32_t bas = 0;
                    if (!mot("\\u") || !quatreHex(bas) || bas < 0xDC00 || bas > 0xDFFF)
                        return false;
                    point = 0x10000 + ((point - 0xD800) << 10) + (bas - 0xDC00);
                }
                tampon += QString::fromUcs4(&point, 1).toStdString();
                break;
            }
            default:
                return false;
            }
        }
        if (m_p == m_fin)
            return false;
        ++m_p;
        if (texte)
            *texte = QString::fromUtf8(tampon.data(), qsizetype(tampon.size()));
        if (vue && decodee) {
            *decodee = std::move(tampon);
            *vue = *decodee;
        }
        return true;
    }

    // The whole text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
    bool utf8Valide() const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_p);
        const auto* fin = reinterpret_cast<const unsigned char*>(m_fin);
        while (p != fin) {
            if (*p < 0x80) {
                ++p;
                continue;
            }
            int suite = 0;
            char32_t minimum = 0;
            char32_t point = 0;
            if ((*p & 0xE0) == 0xC0) {
                suite = 1;
                minimum = 0x80;
                point = *p & 0x1F;
            } else if ((*p & 0xF0) == 0xE0) {
                suite = 2;
                minimum = 0x800;
                point = *p & 0x0F;
            } else if ((*p & 0xF8) == 0xF0) {
                suite = 3;
                minimum = 0x10000;
                point = *p & 0x07;
            } else {
                return false;
            }
            if (fin - p <= suite)
                return false;
            for (int i = 1; i <= suite; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    return false;
                point = (point << 6) | (p[i] & 0x3F);
            }
            if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                return false;
            p += suite + 1;
        }
        return true;
    }

    const char* m_p;
    const char* m_fin;
    int m_profondeur = 0;
};

bool lirePersonne(LecteurJson& lecteur, PersonneGoogle& personne) {
    return lecteur.objet([&](std::string_view cle) {
        if (cle == "names")
            return lecteur.liste(personne.names, [&](PersonneGoogle::Nom& nom) {
                return lecteur.objet([&](std::string_view c) {
                    if (c == "familyName")
                        return lecteur.texte(nom.familyName);
                    if (c == "givenName")
                        return lecteur.texte(nom.givenName);
                    if (c == "displayName")
                        return lecteur.texte(nom.displayName);
                    return lecteur.sauter();
                });
            });
        if (cle == "phoneNumbers")
            return lecteur.liste(personne.phoneNumbers, [&](PersonneGoogle::Tel& tel) {
                return lecteur.objet([&](std::string_view c) {
                    if (c == "value")
                        return lecteur.texte(tel.value);
                    if (c == "type")
                        return lecteur.texte(tel.type);
                    return lecteur.sauter();
                });
            });
        if (cle == "emailAddresses")
            return lecteur.liste(personne.emailAddresses, [&](PersonneGoogle::Mail& mail) {
                return lecteur.objet(
                    [&](std::string_view c) { return c == "value" ? lecteur.texte(mail.value) : lecteur.sauter(); });
            });
        if (cle == "organizations")
            return lecteur.liste(personne.organizations, [&](PersonneGoogle::Organisation& organisation) {
                return lecteur.objet([&](std::string_view c) {
                    return c == "name" ? lecteur.texte(organisation.name) : lecteur.sauter();
                });
            });
        return lecteur.sauter();
    });
}

// White space at both ends removed: space separators (Zs) and the tab, never line breaks.
QString rogner(const QString& texte) {
    auto blanc = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && blanc(texte.at(debut)))
        ++debut;
    while (fin > debut && blanc(texte.at(fin - 1)))
        --fin;
    return texte.mid(debut, fin - debut);
}
} // namespace

std::optional<JetonGoogle> decoderJetonGoogle(const QByteArray& corps) {
    LecteurJson lecteur(corps);
    JetonGoogle jeton;
    const bool lu = lecteur.document([&](std::string_view cle) {
        if (cle == "access_token")
            return lecteur.texte(jeton.access_token);
        if (cle == "error")
            return lecteur.texte(jeton.error);
        if (cle == "error_description")
            return lecteur.texte(jeton.error_description);
        return lecteur.sauter();
    });
    return lu ? std::optional(std::move(jeton)) : std::nullopt;
}

std::optional<PageGoogle> decoderPageGoogle(const QByteArray& corps) {
    LecteurJson lecteur(corps);
    PageGoogle page;
    const bool lu = lecteur.document([&](std::string_view cle) {
        if (cle == "connections")
            return lecteur.liste(page.connections,
                                 [&](PersonneGoogle& personne) { return lirePersonne(lecteur, personne); });
        if (cle == "nextPageToken")
            return lecteur.texte(page.nextPageToken);
        return lecteur.sauter();
    });
    return lu ? std::optional(std::move(page)) : std::nullopt;
}

std::optional<Contact> PersonneGoogle::versContact() const {
    Contact contact;
    const Nom* nom = names.isEmpty() ? nullptr : &names.first();
    if (nom) {
        contact.nom = rogner(nom->familyName.value_or(QString()));
        contact.prenom = rogner(nom->givenName.value_or(QString()));
    }
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        if (nom && nom->displayName)
            contact.nom = rogner(*nom->displayName);
        else if (!organizations.isEmpty())
            contact.nom = rogner(organizations.first().name.value_or(QString()));
    }
    for (const Tel& tel : phoneNumbers) {
        if (!tel.value || !telephoneValide(*tel.value))
            continue;
        const QString genre = tel.type.value_or(QString()).toLower();
        if (genre.contains(QLatin1String("fax")) || genre.contains(QLatin1String("pager")))
            continue;
        const bool portable = genre.isEmpty()
                                  ? estPortable({}, *tel.value)
                                  : genre == QLatin1String("mobile") || genre == QLatin1String("workmobile");
        QString& champ = portable ? contact.portable : contact.fixe;
        if (champ.isEmpty())
            champ = *tel.value;
    }
    for (const Mail& mail : emailAddresses)
        if (mail.value && !mail.value->isEmpty()) {
            contact.email = *mail.value;
            break;
        }
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        contact.nom = !contact.portable.isEmpty() ? contact.portable
                      : !contact.fixe.isEmpty()   ? contact.fixe
                                                  : contact.email;
        if (contact.nom.isEmpty())
            return std::nullopt;
    }
    return contact;
}

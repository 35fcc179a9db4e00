#pragma once

#include <QByteArrayView>

#include <cstring>
#include <functional>
#include <memory>

// A name from the parser. Readers compare each element's name with many literals: the
// comparison is inlined instead of a library call each time.
class NomXml {
public:
    NomXml() = default;
    explicit NomXml(QByteArrayView octets) : m_octets(octets) {}

    template <qsizetype N> bool operator==(const char (&litteral)[N]) const {
        return m_octets.size() == N - 1 && std::memcmp(m_octets.data(), litteral, N - 1) == 0;
    }
    QByteArrayView octets() const { return m_octets; }

private:
    QByteArrayView m_octets;
};

// One event of an XML part as the office readers walk it. Names, namespaces, text and attribute
// values are the parser's UTF-8, valid during the call only; a namespace keeps the same address
// for the whole part, so a reader may remember what it found for the last one.
struct JetonXml {
    enum class Type { debut, fin, caracteres, finDocument };

    Type type = Type::finDocument;
    NomXml nom;            // local name of the element
    QByteArrayView espace; // its namespace, empty when it has none
    QByteArrayView texte;  // characters
    // The parser's attributes, five pointers each: local name, prefix, namespace, value, value's end.
    const unsigned char* const* attributs = nullptr;
    int nombreAttributs = 0;

    bool estDebut() const { return type == Type::debut; }
    bool estFin() const { return type == Type::fin; }
    bool estTexte() const { return type == Type::caracteres; }
    // The value of the element's attribute `nom` in namespace `espace` ("" for none), or in any
    // namespace `espaceAccepte` takes; empty when it is missing.
    QByteArrayView attribut(QByteArrayView espace, QByteArrayView nom) const;
    QByteArrayView attributDans(bool (*espaceAccepte)(QByteArrayView), QByteArrayView nom) const;
};

// Reads one XML part, handing every element start and end, every run of text and the end of the
// document to `surJeton`, which answers false to stop the reading. A document type declaration
// (and so any entity of its own) or XML that is not well formed makes the part unreadable.
class AnalyseXml {
public:
    enum class Etat { enCours, fini, illisible, arrete };
    // Puts up to `taille` bytes of the part in `tampon`: their count, 0 at its end, -1 on failure.
    using Lecture = std::function<int(char* tampon, int taille)>;

    explicit AnalyseXml(std::function<bool(const JetonXml&)> surJeton);
    ~AnalyseXml();
    AnalyseXml(const AnalyseXml&) = delete;
    AnalyseXml& operator=(const AnalyseXml&) = delete;

    // Reads the whole part: fini, arrete by the handler, or illisible (also when `lire` fails).
    Etat analyser(const Lecture& lire);

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};

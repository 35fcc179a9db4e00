/*
 * Turns libxml2's SAX2 callbacks into one stream of JetonXml values. `analyser` connects the
 * parser to the caller's reading function; the static functions of Prive each build a token and
 * pass it to `transmettre`, which stops the parser when the handler answers false. The state
 * leaves `enCours` once at most before it is returned, so the first reason to stop is the result.
 */
#include "documents/AnalyseXml.h"

#include <libxml/parser.h>

#include <mutex>

namespace {

// The parser gives a null pointer where a name has no namespace; the empty view it becomes here
// compares equal to "".
QByteArrayView vue(const xmlChar* texte) {
    return texte ? QByteArrayView(reinterpret_cast<const char*>(texte)) : QByteArrayView();
}

// The name is compared first, so `accepte` is asked only about attributes that already bear it.
template <class Accepte> QByteArrayView chercherAttribut(const JetonXml& jeton, QByteArrayView nom, Accepte accepte) {
    for (int i = 0; i < jeton.nombreAttributs; ++i) {
        // With five pointers per attribute, the third one (i = 2) starts at index 10: its
        // namespace is at 12, its value runs from the pointer at 13 up to the one at 14. The value
        // has no terminating NUL, hence the pair of pointers.
        const xmlChar* const* attribut = jeton.attributs + 5 * i;
        if (vue(attribut[0]) == nom && accepte(vue(attribut[2])))
            return QByteArrayView(attribut[3], attribut[4]);
    }
    // An attribute present with an empty value gives an empty view too, so emptiness alone does
    // not prove it is missing.
    return {};
}

} // namespace

QByteArrayView JetonXml::attribut(QByteArrayView espaceVoulu, QByteArrayView nomVoulu) const {
    return chercherAttribut(*this, nomVoulu, [&](QByteArrayView e) { return e == espaceVoulu; });
}

QByteArrayView JetonXml::attributDans(bool (*espaceAccepte)(QByteArrayView), QByteArrayView nomVoulu) const {
    return chercherAttribut(*this, nomVoulu, espaceAccepte);
}

struct AnalyseXml::Prive {
    xmlParserCtxtPtr contexte = nullptr;
    std::function<bool(const JetonXml&)> surJeton;
    Etat etat = Etat::enCours;

    // Stops the parser for good; it may still call back for what it had under way.
    void arreter(Etat raison) {
        // The first reason wins: an error reported after the handler stopped the reading must not
        // turn `arrete` into `illisible`.
        if (etat != Etat::enCours)
            return;
        etat = raison;
        xmlStopParser(contexte);
    }

    // The state is tested before the call, so callbacks that still arrive after a stop never reach
    // the handler.
    void transmettre(const JetonXml& jeton) {
        if (etat == Etat::enCours && !surJeton(jeton))
            arreter(Etat::arrete);
    }

    static void debut(void* donnees, const xmlChar* nom, const xmlChar*, const xmlChar* espace, int, const xmlChar**,
                      int nombreAttributs, int, const xmlChar** attributs) {
        JetonXml jeton;
        jeton.type = JetonXml::Type::debut;
        jeton.nom = NomXml(vue(nom));
        jeton.espace = vue(espace);
        jeton.attributs = attributs;
        jeton.nombreAttributs = nombreAttributs;
        static_cast<Prive*>(donnees)->transmettre(jeton);
    }

    static void fin(void* donnees, const xmlChar* nom, const xmlChar*, const xmlChar* espace) {
        JetonXml jeton;
        jeton.type = JetonXml::Type::fin;
        jeton.nom = NomXml(vue(nom));
        jeton.espace = vue(espace);
        static_cast<Prive*>(donnees)->transmettre(jeton);
    }

    // The text is not NUL-terminated, so its length must be used. The parser may cut one run of
    // text into several calls: a reader has to join them.
    static void caracteres(void* donnees, const xmlChar* texte, int longueur) {
        JetonXml jeton;
        jeton.type = JetonXml::Type::caracteres;
        jeton.texte = QByteArrayView(texte, longueur);
        static_cast<Prive*>(donnees)->transmettre(jeton);
    }

    // Entities declared by the document could multiply its text: no document type is read.
    static void typeDocument(void* donnees, const xmlChar*, const xmlChar*, const xmlChar*) {
        static_cast<Prive*>(donnees)->arreter(Etat::illisible);
    }

    // Errors that leave the XML well formed, such as an undeclared prefix, make it unreadable
    // too; warnings do not.
    static void erreur(void* donnees, const xmlError* erreur) {
        if (erreur && erreur->level >= XML_ERR_ERROR)
            static_cast<Prive*>(donnees)->arreter(Etat::illisible);
    }
};

AnalyseXml::AnalyseXml(std::function<bool(const JetonXml&)> surJeton) : d(std::make_unique<Prive>()) {
    d->surJeton = std::move(surJeton);
}

AnalyseXml::~AnalyseXml() {
    if (d->contexte)
        xmlFreeParserCtxt(d->contexte);
}

AnalyseXml::Etat AnalyseXml::analyser(const Lecture& lire) {
    static std::once_flag initialise;
    std::call_once(initialise, xmlInitParser);
    xmlSAXHandler appels{};
    // Without this mark libxml2 ignores the namespace-aware element callbacks and `serror`.
    appels.initialized = XML_SAX2_MAGIC;
    appels.startElementNs = &Prive::debut;
    appels.endElementNs = &Prive::fin;
    appels.characters = &Prive::caracteres;
    // CDATA sections and whitespace take the same path as plain text, so a reader cannot tell them
    // apart.
    appels.cdataBlock = &Prive::caracteres;
    appels.ignorableWhitespace = &Prive::caracteres;
    appels.internalSubset = &Prive::typeDocument;
    appels.serror = [](void* donnees, xmlErrorPtr erreur) { Prive::erreur(donnees, erreur); };
    const auto lecture = [](void* source, char* tampon, int taille) {
        return (*static_cast<const Lecture*>(source))(tampon, taille);
    };
    // `d.get()` comes back as `donnees` in each callback. `lire` is passed by address, not copied;
    // the parsing below ends before this call returns, so the reference is still good.
    d->contexte =
        xmlCreateIOParserCtxt(&appels, d.get(), lecture, nullptr, const_cast<Lecture*>(&lire), XML_CHAR_ENCODING_NONE);
    if (!d->contexte)
        return Etat::illisible;
    // No document type is ever read (see typeDocument), so only the predefined entities exist:
    // replacing them gives "&" in attribute values instead of "&#38;". Nothing is fetched.
    xmlCtxtUseOptions(d->contexte, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(d->contexte);
    // Only a reading nobody stopped is judged here, so `arrete` stays as it is.
    if (d->etat == Etat::enCours && !d->contexte->wellFormed)
        d->etat = Etat::illisible;
    if (d->etat == Etat::enCours) {
        // A default token is the `finDocument` one. The handler may still answer false to it, and
        // the result is then `arrete` rather than `fini`.
        d->transmettre(JetonXml());
        if (d->etat == Etat::enCours)
            d->etat = Etat::fini;
    }
    return d->etat;
}

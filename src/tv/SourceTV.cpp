/*
 * Builds download addresses by joining the configured bases to fixed paths, with the file picked
 * by the channel choice or the operator. The paths start with a slash, so the bases should not end
 * with one.
 */
#include "tv/SourceTV.h"

SourceTV SourceTV::parDefaut() {
    return {QStringLiteral(CORVELUNE_ADRESSE_XMLTV), QStringLiteral(CORVELUNE_ADRESSE_CHAINES_TV),
            QStringLiteral(CORVELUNE_ADRESSE_NUMEROS_TV)};
}

QString SourceTV::adresseProgramme(const ChoixTV& choix) const {
    return baseProgramme +
           (choix.estTNT() ? QStringLiteral("/xmltv/xmltv_tnt.xml.gz") : QStringLiteral("/xmltv/xmltv_fr.xml.gz"));
}

QString SourceTV::adresseConfiguration(OperateurTV operateur) const {
    return baseChaines + QStringLiteral("/XML-TV-Fr/master/resources/channel_config/channels_") +
           cleConfiguration(operateur) + QStringLiteral(".json");
}

QString SourceTV::adresseNumeros(OperateurTV operateur) const {
    // Without this test, an empty base would give a bare path instead of the empty string that
    // means no source.
    if (baseNumeros.isEmpty())
        return {};
    return baseNumeros + QStringLiteral("/numeros-") + valeurOperateur(operateur) + QStringLiteral(".txt");
}

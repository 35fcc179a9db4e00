/*
 * Turns a request to the chat server into a blocking call and words its failures. `requete` builds
 * the request, queues the transfer on the network thread and waits a limited time on a box shared
 * by both threads, whose mutex guards the status, the body and the reply pointer. The result
 * carries the HTTP status and the JSON object, which `succes`, `codeErreur` and `texteErreur` then
 * read. `dateServeur` is the one reader of the server's dates, used for messages, bans and
 * exclusions.
 */
#include "chat/ServeurChat.h"

#include "app/Traduction.h"
#include "chat/DatesChat.h"
#include "chat/FilReseauChat.h"
#include "chat/TexteServeur.h"
#include "platform/AdresseReseau.h"

#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>

#include <algorithm>
#include <array>
#include <memory>

namespace {
// Shared by the waiting caller and the transfer on the network thread. The caller marks it
// abandoned once its wait ends: a completion after that changes nothing.
struct Boite {
    QMutex verrou;
    // Released at most once, when the transfer ends, whether it succeeded or not.
    QSemaphore signal;
    // 0 as long as no HTTP answer is known.
    int statut = 0;
    // Set only for a body that came whole; a whole but empty body is still a value.
    std::optional<QByteArray> donnees;
    bool abandonnee = false;
    // The reply schedules its own deletion once finished, so it may be gone when an abort is asked
    // for; the QPointer is then null.
    QPointer<QNetworkReply> reponse;
};

// Starts the transfer; runs on the network thread.
void lancer(const std::shared_ptr<Boite>& boite, const QByteArray& methode, const QNetworkRequest& demande,
            const QByteArray& corps) {
    {
        // The caller may have given up while this call was still queued. Starting now would send a
        // request, perhaps a POST, that nobody waits for.
        QMutexLocker verrou(&boite->verrou);
        if (boite->abandonnee)
            return;
    }
    QNetworkAccessManager* reseau = FilReseauChat::reseau();
    // A GET goes out without `corps`, even if one was given; a verb other than GET and POST is
    // sent as it is, with the body.
    QNetworkReply* reponse = methode == "GET"    ? reseau->get(demande)
                             : methode == "POST" ? reseau->post(demande, corps)
                                                 : reseau->sendCustomRequest(demande, methode, corps);
    {
        QMutexLocker verrou(&boite->verrou);
        boite->reponse = reponse;
    }
    // The handlers run after this function has returned, so they share ownership of the buffer and
    // the flag.
    auto recu = std::make_shared<QByteArray>();
    auto tropGros = std::make_shared<bool>(false);
    QObject::connect(reponse, &QNetworkReply::readyRead, reponse, [reponse, recu, tropGros] {
        if (*tropGros)
            return;
        // Tested before reading, so the buffer never grows past kCorpsMax.
        if (recu->size() + reponse->bytesAvailable() > ServeurChat::kCorpsMax) {
            *tropGros = true;
            // abort() emits `finished` during this very call, so the flag has to be set before it
            // for the handler below to reject the body.
            reponse->abort();
            return;
        }
        recu->append(reponse->readAll());
    });
    QObject::connect(reponse, &QNetworkReply::finished, reponse, [boite, reponse, recu, tropGros] {
        // A direct delete would destroy the reply inside its own signal.
        reponse->deleteLater();
        // Bytes still waiting in the reply are collected under the same limit. An aborted reply is
        // closed and has nothing to give.
        if (reponse->isOpen()) {
            if (!*tropGros && recu->size() + reponse->bytesAvailable() <= ServeurChat::kCorpsMax)
                recu->append(reponse->readAll());
            else
                *tropGros = true;
        }
        const QVariant attribut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int statut = attribut.isValid() ? attribut.toInt() : 0;
        // A body counts only when the HTTP answer came whole: transport errors (refused, cut,
        // timed out, refused redirect) have codes below 200; HTTP statuses above.
        const QNetworkReply::NetworkError erreur = reponse->error();
        // An HTTP error keeps its body because the server's "code" is in it. A 403 gives
        // ContentAccessDenied (201) and passes; a timeout gives OperationCanceledError (5) and
        // does not.
        const bool complet = statut != 0 && !*tropGros && (erreur == QNetworkReply::NoError || erreur >= 201);
        QMutexLocker verrou(&boite->verrou);
        if (boite->abandonnee)
            return;
        // Stored even when the body is rejected, so an oversized answer is not reported as a
        // server that fails to respond.
        boite->statut = statut;
        if (complet)
            boite->donnees = *recu;
        // Released for failures too, so the caller wakes at once instead of waiting out its limit.
        boite->signal.release();
    });
}

const QString kAdresseServeur = QStringLiteral(CORVELUNE_ADRESSE_SERVEUR);
} // namespace

ServeurChat::ServeurChat(QString adresse) : m_adresse(std::move(adresse)) {}

QString ServeurChat::adresseParDefaut() {
    return kAdresseServeur;
}

// The rules setting comes first; without it the page is derived from the server's address, and
// with neither the result is empty.
QString ServeurChat::adresseReglesParDefaut() {
    const QString regles = QStringLiteral(CORVELUNE_ADRESSE_REGLES);
    if (!regles.isEmpty() || kAdresseServeur.isEmpty())
        return regles;
    return kAdresseServeur + QStringLiteral("/regles-du-chat.html");
}

QString ServeurChat::adresseSupportParDefaut() {
    return QStringLiteral(CORVELUNE_ADRESSE_SUPPORT);
}

// Blocks the calling thread until the transfer ends or m_attenteMs has passed. It must not be
// called on the network thread: the transfer is queued there and could not start during the wait.
ReponseChat ServeurChat::requete(const QString& methode, const QString& chemin, const std::optional<QJsonObject>& corps,
                                 const std::optional<QString>& jeton) const {
    // No address, or the program is ending (its network thread is gone): no request.
    if (m_adresse.isEmpty() || FilReseauChat::arrete())
        return {};
    // Strict parsing refuses a stray "%" instead of repairing it, so callers must encode what they
    // insert in the path, as rechercherCompte does.
    const QUrl adresse(m_adresse + chemin, QUrl::StrictMode);
    // The token travels over https only (loopback http in tests).
    if (!adresse.isValid() || !adresseReseauAcceptable(adresse))
        return {};

    QNetworkRequest demande(adresse);
    // This limit ends a transfer on which no data moves; m_attenteMs below bounds the whole wait.
    demande.setTransferTimeout(m_delaiTransfertMs);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect to another scheme, host or port ends in an error, so the token set below is not
    // carried there.
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    demande.setMaximumRedirectsAllowed(5);
    demande.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    demande.setRawHeader("User-Agent", "corvelune");
    if (jeton)
        demande.setRawHeader("Authorization", "Bearer " + jeton->toUtf8());
    const QByteArray octets = corps ? QJsonDocument(*corps).toJson(QJsonDocument::Compact) : QByteArray();

    // Shared ownership lets the box outlive this call when the wait expires before the transfer
    // does.
    auto boite = std::make_shared<Boite>();
    const QByteArray verbe = methode.toLatin1();
    // The functor holds copies, so nothing refers to this stack frame. Calls queued to the same
    // object run in order: an abort queued later finds `lancer` already done.
    QMetaObject::invokeMethod(
        FilReseauChat::contexte(), [boite, verbe, demande, octets] { lancer(boite, verbe, demande, octets); },
        Qt::QueuedConnection);
    boite->signal.tryAcquire(1, m_attenteMs);

    ReponseChat resultat;
    {
        // A transfer that ends after the wait has expired but before this lock still counts, since
        // its fields are read here. Once `abandonnee` is set, the finished handler writes nothing.
        QMutexLocker verrou(&boite->verrou);
        boite->abandonnee = true;
        resultat = lireReponse(boite->statut, boite->donnees);
        // The reply lives and dies on the network thread: only that thread may look at it.
        if (!boite->donnees && resultat.statut == 0)
            QMetaObject::invokeMethod(FilReseauChat::contexte(), [boite] {
                // The pointer is copied under the lock but abort() runs after its release: abort()
                // emits `finished` synchronously, and that handler takes the same non-recursive
                // mutex, so the network thread would block on itself.
                QPointer<QNetworkReply> enCours;
                {
                    QMutexLocker verrouReseau(&boite->verrou);
                    enCours = boite->reponse;
                }
                if (enCours)
                    enCours->abort();
            });
    }
    return resultat;
}

// The status is kept when the body is missing, is not JSON or is not an object. `json` then stays
// empty, so `succes` is false and `codeErreur` goes by the status.
ReponseChat ServeurChat::lireReponse(int statut, const std::optional<QByteArray>& corps) {
    ReponseChat reponse;
    reponse.statut = statut;
    if (corps) {
        const QJsonDocument document = QJsonDocument::fromJson(*corps);
        if (document.isObject())
            reponse.json = document.object();
    }
    return reponse;
}

// The HTTP status plays no part: "ok" must be a JSON true, and the text "true" or the number 1
// counts as a failure.
bool ServeurChat::succes(const ReponseChat& reponse) {
    return !reponse.json.isEmpty() && reponse.json.value(QLatin1String("ok")) == QJsonValue(true);
}

QString ServeurChat::codeErreur(const ReponseChat& reponse) {
    const QJsonValue code = reponse.json.value(QLatin1String("code"));
    if (code.isString())
        return code.toString();
    // A 502 page without a JSON code gives "inconnu", which ends in texteErreur's general
    // sentence; status 0 gives "reseau".
    return reponse.statut != 0 ? QStringLiteral("inconnu") : QStringLiteral("reseau");
}

QJsonObject ServeurChat::detailErreur(const ReponseChat& reponse) {
    return reponse.json.value(QLatin1String("detail")).toObject();
}

// Nothing is returned for a code outside private chat, so the caller can choose another wording.
// The table holds translation keys, and the translation itself is done on each call.
std::optional<QString> ServeurChat::texteErreurPrive(const QString& code) {
    static const QHash<QString, const char*> table = {
        {QStringLiteral("prive_introuvable"), cleTraduction("Aucun utilisateur du chat ne porte ce pseudo.")},
        {QStringLiteral("prive_soi_meme"), cleTraduction("Vous ne pouvez pas vous écrire à vous-même.")},
        {QStringLiteral("prive_vous_bloquez"),
         cleTraduction("Vous avez bloqué cette personne. Débloquez-la dans vos réglages pour lui écrire.")},
        {QStringLiteral("prive_refuse"), cleTraduction("Cette personne ne reçoit pas de messages privés.")},
        {QStringLiteral("prive_hors_ligne"),
         cleTraduction("Cette personne n’est pas dans le chat en ce moment. On ne peut écrire en privé qu’à "
                       "quelqu’un de connecté.")},
    };
    const auto trouve = table.constFind(code);
    if (trouve == table.constEnd())
        return std::nullopt;
    return traduire(TexteTraduit(trouve.value()));
}

// Goes from the particular to the general: codes whose sentence needs the reply's details, then
// this table, then the private-chat codes, then one general sentence.
QString ServeurChat::texteErreur(const ReponseChat& reponse) {
    static const QHash<QString, const char*> table = {
        {QStringLiteral("reseau"), cleTraduction("Le serveur du chat ne répond pas. Vérifiez votre connexion à "
                                                 "Internet, puis réessayez.")},
        {QStringLiteral("trop_de_demandes"), cleTraduction("Trop de tentatives. Réessayez dans quelques minutes.")},
        {QStringLiteral("email_invalide"), cleTraduction("Cette adresse e-mail n’est pas valide.")},
        {QStringLiteral("mot_de_passe_court"), cleTraduction("Le mot de passe doit contenir au moins 10 caractères.")},
        {QStringLiteral("mot_de_passe_majuscule"),
         cleTraduction("Le mot de passe doit contenir au moins une majuscule.")},
        {QStringLiteral("mineur_interdit"), cleTraduction("Le chat est réservé aux personnes de 18 ans et plus.")},
        {QStringLiteral("pseudo_longueur"), cleTraduction("Le pseudo doit contenir de 4 à 24 caractères.")},
        {QStringLiteral("pseudo_repetition"),
         cleTraduction("Le pseudo ne peut pas contenir 3 fois le même caractère de suite.")},
        {QStringLiteral("pseudo_lettres"), cleTraduction("Le pseudo doit contenir au moins 2 lettres différentes.")},
        {QStringLiteral("pseudo_interdit"), cleTraduction("Ce pseudo n’est pas accepté. Choisissez-en un autre.")},
        {QStringLiteral("ip_partagee"),
         cleTraduction("Cette personne utilise la même connexion Internet que vous : la bannir vous bannirait "
                       "aussi. Excluez seulement son compte.")},
        {QStringLiteral("pseudo_caracteres"),
         cleTraduction("Le pseudo ne peut contenir que des lettres, des chiffres, des espaces, des tirets, des "
                       "points et des soulignés.")},
        {QStringLiteral("pseudo_reserve"), cleTraduction("Ce pseudo est réservé. Choisissez-en un autre.")},
        {QStringLiteral("pseudo_pris"), cleTraduction("Ce pseudo est déjà utilisé. Choisissez-en un autre.")},
        {QStringLiteral("email_pris"), cleTraduction("Un compte du chat existe déjà avec cette adresse e-mail. "
                                                     "Choisissez Se connecter.")},
        {QStringLiteral("service_indisponible"),
         cleTraduction("Le chat est momentanément indisponible. Réessayez plus tard.")},
        {QStringLiteral("code_expire"), cleTraduction("Ce code a expiré. Demandez un nouveau code.")},
        {QStringLiteral("code_bloque"), cleTraduction("Trop d’essais avec ce code. Demandez un nouveau code.")},
        {QStringLiteral("identifiants_faux"), cleTraduction("Adresse e-mail ou mot de passe incorrect.")},
        {QStringLiteral("email_non_verifie"), cleTraduction("Votre adresse e-mail n’est pas encore vérifiée.")},
        {QStringLiteral("session_expiree"), cleTraduction("Votre connexion au chat a expiré. Reconnectez-vous.")},
        {QStringLiteral("demande_en_cours"), cleTraduction("Une demande de changement de pseudo est déjà en attente.")},
        {QStringLiteral("meme_pseudo"), cleTraduction("C’est déjà votre pseudo.")},
        {QStringLiteral("message_introuvable"), cleTraduction("Ce message n’existe plus.")},
        {QStringLiteral("deja_signale"), cleTraduction("Vous avez déjà signalé ce message.")},
        {QStringLiteral("propre_message"), cleTraduction("Vous ne pouvez pas signaler votre propre message.")},
        {QStringLiteral("mot_de_passe_faux"), cleTraduction("Mot de passe incorrect.")},
        {QStringLiteral("interdit"), cleTraduction("Cette action ne vous est pas permise.")},
        {QStringLiteral("introuvable"), cleTraduction("Élément introuvable : il a peut-être déjà été traité.")},
        {QStringLiteral("ip_inconnue"),
         cleTraduction("Aucune connexion connue pour ce compte : elle ne peut pas être bannie.")},
        {QStringLiteral("motif_trop_long"), cleTraduction("Le motif est trop long.")},
        {QStringLiteral("duree_invalide"), cleTraduction("Durée non valide.")},
    };
    const QString code = codeErreur(reponse);
    if (code == QLatin1String("exclu") || code == QLatin1String("ip_bannie"))
        return texteExclusion(detailErreur(reponse), code);
    if (code == QLatin1String("code_faux")) {
        // Only a whole number above 1 is quoted: 3 gives "Encore 3 essais." and 1 takes the
        // singular sentence.
        const QJsonValue essais = detailErreur(reponse).value(QLatin1String("essaisRestants"));
        const double nombre = essais.toDouble();
        // In range before the conversion: a huge number has no integer value to compare with.
        if (essais.isDouble() && nombre > 1 && nombre < 1e15 && nombre == double(qint64(nombre)))
            return traduire("Code incorrect. Encore %@ essais.", {QString::number(qint64(nombre))});
        return traduire("Code incorrect. Encore 1 essai.");
    }
    if (const auto trouve = table.constFind(code); trouve != table.constEnd())
        return traduire(TexteTraduit(trouve.value()));
    if (auto prive = texteErreurPrive(code))
        return *prive;
    return traduire("Le chat a répondu par une erreur. Réessayez plus tard.");
}

// An exclusion with an end date and a reason gives three sentences. Without a readable "jusqua"
// the second says that it is permanent, and without a reason there is no third.
QString ServeurChat::texteExclusion(const QJsonObject& detail, const QString& code) {
    QStringList phrases;
    phrases << (code == QLatin1String("ip_bannie") ? traduire("Votre connexion Internet est bannie du chat.")
                                                   : traduire("Votre compte est exclu du chat."));
    if (const auto jusqua = dateServeur(detail.value(QLatin1String("jusqua"))))
        phrases << traduire("Jusqu’au %@.", {texteDateLongue(*jusqua)});
    else
        phrases << traduire("Exclusion définitive.");
    const QString motif = TexteServeur::nettoyer(detail.value(QLatin1String("motif")).toString());
    if (!motif.isEmpty())
        phrases << traduire("Motif : %@", {motif});
    return phrases.join(QLatin1Char(' '));
}

QString ServeurChat::texteDecision(const QString& decision) {
    // The server's French wording doubles as the translation key, so a known decision can be
    // translated by comparing it with each key; another text comes back unchanged.
    for (const char* cle :
         {cleTraduction("classé sans suite"), cleTraduction("message supprimé"), cleTraduction("auteur exclu")})
        if (decision == QString::fromUtf8(cle))
            return traduire(TexteTraduit(cle));
    return decision;
}

namespace {
// Reads `n` decimal digits at `i`; -1 when one is missing.
int chiffres(QStringView texte, qsizetype i, int n) {
    if (i + n > texte.size())
        return -1;
    int valeur = 0;
    for (int k = 0; k < n; ++k) {
        const QChar c = texte[i + k];
        // Only ASCII digits pass, so a sign or a space inside a field makes the whole date
        // unreadable.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        valeur = valeur * 10 + (c.unicode() - '0');
    }
    return valeur;
}
} // namespace

std::optional<QDateTime> ServeurChat::dateServeur(const QJsonValue& valeur) {
    if (!valeur.isString())
        return std::nullopt;
    const QString brut = valeur.toString();
    QStringView debut(brut), fin;
    // The fraction of seconds goes: from the first full stop up to the zone that follows it.
    if (const qsizetype point = brut.indexOf(QLatin1Char('.')); point >= 0) {
        // With "2024-05-01T10:20:30.123Z" the point is at 19 and the Z at 23, which leaves 19 + 1
        // = 20 characters. If no zone follows the point, `debut` stays whole and the checks below
        // refuse it.
        for (qsizetype i = point + 1; i < brut.size(); ++i)
            if (brut[i] == QLatin1Char('Z') || brut[i] == QLatin1Char('+') || brut[i] == QLatin1Char('-')) {
                debut = QStringView(brut).first(point);
                fin = QStringView(brut).sliced(i);
                break;
            }
    }
    // Strict internet date-time: YYYY-MM-DDTHH:MM:SS then Z or ±HH:MM (Qt accepts no zone), so
    // 20 or 25 characters, put together without allocating (a welcome holds thousands).
    const qsizetype longueur = debut.size() + fin.size();
    // The copies and fixed positions below depend on this test: `tampon` holds 25 characters, and
    // the zone is read from position 19.
    if (longueur != 20 && longueur != 25)
        return std::nullopt;
    std::array<QChar, 25> tampon;
    std::copy(fin.begin(), fin.end(), std::copy(debut.begin(), debut.end(), tampon.begin()));
    const QStringView t(tampon.data(), longueur);
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || t[10] != QLatin1Char('T') ||
        t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':'))
        return std::nullopt;
    const int annee = chiffres(t, 0, 4), mois = chiffres(t, 5, 2), jour = chiffres(t, 8, 2);
    const int heure = chiffres(t, 11, 2), minute = chiffres(t, 14, 2), seconde = chiffres(t, 17, 2);
    if (annee < 0 || mois < 0 || jour < 0 || heure < 0 || minute < 0 || seconde < 0)
        return std::nullopt;
    int decalage = 0;
    const QStringView zone = t.mid(19);
    if (zone == QLatin1String("Z")) {
        decalage = 0;
    } else if (zone.size() == 6 && (zone[0] == QLatin1Char('+') || zone[0] == QLatin1Char('-')) &&
               zone[3] == QLatin1Char(':')) {
        const int h = chiffres(zone, 1, 2), m = chiffres(zone, 4, 2);
        if (h < 0 || m < 0 || h > 23 || m > 59)
            return std::nullopt;
        // "+02:00" gives 7200 and "-05:30" gives -19800.
        decalage = (h * 3600 + m * 60) * (zone[0] == QLatin1Char('-') ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const QDate date(annee, mois, jour);
    // QDate refuses days that do not exist, such as 2023-02-29. A leap second, written 60, is
    // refused as well.
    if (!date.isValid() || heure > 23 || minute > 59 || seconde > 59)
        return std::nullopt;
    // Computed in UTC at once: a date-time at an offset costs several times more to build.
    constexpr qint64 kJourUnix = 2440588; // the Julian day of 1970-01-01
    // The offset is subtracted to reach UTC: 10:20:30+02:00 is 37230 - 7200 = 30030 seconds into
    // the day, or 08:20:30. The Julian day is a 64-bit value, so the product by 86400 does not
    // overflow an int.
    const qint64 secondes = (date.toJulianDay() - kJourUnix) * 86400 + heure * 3600 + minute * 60 + seconde - decalage;
    return QDateTime::fromMSecsSinceEpoch(secondes * 1000, Qt::UTC);
}

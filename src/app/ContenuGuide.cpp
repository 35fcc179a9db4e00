/*
 * Holds the user manual as a table of French texts and turns it into translated chapters, with or
 * without the Contacts tool. tableChapitres() gives the raw keys, construireChapitresGuide()
 * translates them in order, and filtrerChapitres() drops or swaps the lines that depend on
 * Contacts. The named constants serve both the table and the filter, which is how the filter can
 * recognise a line by its translated text alone. chapitresGuide() and chapitresVisibles() keep
 * their first result for the rest of the run, so the interface language must be settled before
 * either is called.
 */
#include "app/ContenuGuide.h"

#include "app/Traduction.h"

#include <vector>

#ifndef CORVELUNE_OUTIL_CONTACTS_ACTIF
// Default for a build that says nothing about Contacts: the tool counts as left out and
// guideAvecContacts() returns false. A value given by the build wins, thanks to the #ifndef. The
// default cannot be dropped, because the name is used below in an ordinary expression and not in
// an #if: undefined, it would stop the compilation instead of counting as 0.
#define CORVELUNE_OUTIL_CONTACTS_ACTIF 0
#endif

namespace {
// One chapter as written, before translation. It holds plain pointers to texts that are compiled
// into the program, so nothing is allocated for them and nothing has to be freed. The type stays
// private to this file: callers receive ChapitreGuide, whose title and lines are translated
// QStrings.
struct Chapitre {
    const char* titre;
    // A vector, because chapters differ in length: the one on the corvelune account has 3 lines,
    // the one on home and the tools has 23. The order here is the reading order, since neither the
    // translation nor the filter ever moves a line.
    std::vector<const char*> lignes;
};

// The lines that change when the Contacts tool is left out of the build.
constexpr const char* kNeufOutils =
    cleTraduction("corvelune réunit neuf outils : un Navigateur de sites, une Calculatrice, un Téléchargeur de "
                  "vidéos, le Programme TV, la Radio, les Podcasts, un Lecteur de documents, les Contacts et le Chat.");
// Takes the place of kNeufOutils when Contacts are left out: the same sentence with "neuf" turned
// into "huit" and Contacts taken out of the list. It does not appear in the table; only
// filtrerChapitres() brings it in. A tool added to or renamed in one sentence has to change in the
// other too, and both counts have to follow, because nothing computes them from the list.
constexpr const char* kHuitOutils =
    cleTraduction("corvelune réunit huit outils : un Navigateur de sites, une Calculatrice, un Téléchargeur de "
                  "vidéos, le Programme TV, la Radio, les Podcasts, un Lecteur de documents et le Chat.");
// What the home window offers, in the form the table uses: 12 entries, the nine tools followed by
// the list of functions, Options and À propos. The filter finds this line by its whole text, so
// the table has to name the constant. A retyped copy that differed by one comma would no longer
// match and would go on mentioning Contacts.
constexpr const char* kAccueilAvecContacts =
    cleTraduction("Il propose : Navigateur de sites, Calculatrice, Téléchargeur de vidéos, Programme TV, Radio, "
                  "Podcasts, Lecteur de documents, Contacts, Chat, cette liste des fonctions, Options, et À propos.");
// The same sentence with 11 entries, used only by the filter. The order of the other entries is
// the same in both, so that the manual reads alike with and without the tool.
constexpr const char* kAccueilSansContacts =
    cleTraduction("Il propose : Navigateur de sites, Calculatrice, Téléchargeur de vidéos, Programme TV, Radio, "
                  "Podcasts, Lecteur de documents, Chat, cette liste des fonctions, Options, et À propos.");
// Dropped without a replacement when Contacts are out, because the other shortcuts keep their
// numbers. The chapter on home and the tools then goes from Commande 8 straight to Commande
// Majuscule T.
constexpr const char* kCommande9 = cleTraduction("Commande 9 ouvre les Contacts.");
// The same shortcut as worded in the last chapter, which lists the whole keyboard. It is a
// separate text with its own translation, so the filter has to look for it separately: matching
// kCommande9 alone would leave this line in place.
constexpr const char* kPartoutCommande9 = cleTraduction("Partout : Commande 9, Contacts.");
// Marks the chapter to remove. It is compared with chapter titles only, and as a whole text, so a
// line or a longer title that merely contains the word "Contacts" is not affected by it.
constexpr const char* kTitreContacts = cleTraduction("Contacts");

// The manual as written in French; each text is its own translation key.
const std::vector<Chapitre>& tableChapitres() {
    // Built once, at the first call. A new text goes through cleTraduction() like its neighbours.
    // Literals split over several source lines are joined with nothing between them, so the piece
    // before the break carries the space: "un Téléchargeur de " and "vidéos" give "un Téléchargeur
    // de vidéos". Rewording a French text changes its key, so its translations have to be stored
    // again under the new wording. A line that is true only with Contacts must be a named constant
    // that filtrerChapitres() handles; written directly here, it would stay in the manual when the
    // tool is off.
    static const std::vector<Chapitre> chapitres = {
        {cleTraduction("Pour bien commencer"),
         {
             kNeufOutils,
             cleTraduction("Tout se fait au clavier, et tout est lu par VoiceOver."),
             cleTraduction("La touche Commande est celle juste à gauche de la barre d'espace."),
             cleTraduction("Un raccourci comme Commande O veut dire : garder Commande enfoncée, puis appuyer sur O."),
             cleTraduction("Dans une liste, les flèches haut et bas passent d'une ligne à l'autre."),
             cleTraduction("Entrée valide la ligne choisie."),
             cleTraduction("Échap revient en arrière, ou ferme la fenêtre."),
             cleTraduction("Tabulation passe d'une zone à l'autre dans la même fenêtre."),
             cleTraduction("Suppr, c'est la touche d'effacement, en haut à droite des lettres."),
             cleTraduction(
                 "Quand une question demande de confirmer une suppression, Annuler est toujours le bouton par "
                 "défaut : appuyer sur Entrée sans réfléchir ne supprime rien."),
         }},
        {cleTraduction("L'accueil et les outils"),
         {
             cleTraduction("Au démarrage, le logo de corvelune reste affiché 4 secondes avec la ligne « Chargement de "
                           "corvelune… », et le numéro de version est annoncé."),
             cleTraduction("L'accueil s'ouvre ensuite, après le mot de passe de démarrage si vous en avez défini un."),
             kAccueilAvecContacts,
             cleTraduction("Choisissez avec les flèches, puis Entrée pour ouvrir."),
             cleTraduction("Commande 0 ramène à l'accueil depuis n'importe quel outil."),
             cleTraduction("Commande 1 ouvre le Navigateur de sites."),
             cleTraduction("Commande 2 ouvre la Calculatrice."),
             cleTraduction("Commande 3 ouvre le Téléchargeur de vidéos."),
             cleTraduction("Commande 4 ouvre le Programme TV."),
             cleTraduction("Commande 5 ouvre cette liste des fonctions."),
             cleTraduction("Commande 6 ouvre la Radio."),
             cleTraduction("Commande 7 ouvre les Podcasts."),
             cleTraduction("Commande 8 ouvre le Lecteur de documents."),
             kCommande9,
             cleTraduction("Commande Majuscule T ouvre le Chat."),
             cleTraduction("Commande virgule ouvre les Options de l'outil affiché."),
             cleTraduction(
                 "La ligne Options de l'accueil réunit les options générales : les sites, le test du micro, le "
                 "mot de passe, la réinitialisation des préférences et les mises à jour."),
             cleTraduction("Commande Q quitte corvelune."),
             cleTraduction(
                 "Au premier lancement, corvelune demande sa langue : français, anglais, espagnol, allemand ou "
                 "italien. Pour en changer, choisissez Langue dans les Options de l'accueil ou dans le menu "
                 "corvelune ; corvelune redémarre alors dans la nouvelle langue."),
             cleTraduction(
                 "Le mode plein écran s'active et se désactive avec F11, ou par le menu Fenêtre : il vaut pour "
                 "chaque fenêtre et reste en place d'un lancement à l'autre."),
             cleTraduction("Les mises à jour se cherchent par le menu corvelune ; corvelune les cherche aussi à chaque "
                           "démarrage. Vos réglages et vos sites sont conservés."),
             cleTraduction(
                 "La fenêtre À propos donne la version. Entrée ouvre ses actions : importer une configuration, "
                 "afficher ou ouvrir le fichier de configuration, lire les licences des outils. Échap la "
                 "ferme."),
             cleTraduction(
                 "Dans une alerte, Entrée appuie sur le bouton principal ; pour un autre bouton, allez-y avec "
                 "Tabulation, puis appuyez sur Espace."),
         }},
        {cleTraduction("Navigateur de sites : ouvrir un site"),
         {
             cleTraduction("La fenêtre montre deux listes : « Sites proposés » et « Mes sites »."),
             cleTraduction(
                 "Les Sites proposés sont choisis par l'auteur du programme et se tiennent à jour tout seuls ; "
                 "on peut seulement les ouvrir."),
             cleTraduction("Mes sites, ce sont vos propres sites : vous les ajoutez, les modifiez et les supprimez."),
             cleTraduction("Tabulation passe d'une liste à l'autre."),
             cleTraduction("Les flèches haut et bas parcourent la liste."),
             cleTraduction("Tapez les premières lettres d'un nom pour aller directement au site."),
             cleTraduction("Entrée ou Contrôle O ouvre le site choisi."),
             cleTraduction("Le site s'ouvre dans votre navigateur par défaut, et corvelune annonce son nom."),
         }},
        {cleTraduction("Navigateur de sites : ajouter, modifier, supprimer"),
         {
             cleTraduction("Contrôle N ajoute un site."),
             cleTraduction("corvelune demande d'abord le nom du site, puis son adresse."),
             cleTraduction("Pour l'adresse, le nom de domaine suffit, sans taper https : par exemple radiofrance.fr."),
             cleTraduction("Contrôle E modifie le site choisi."),
             cleTraduction("Suppr ou Contrôle Suppr supprime le site choisi, après confirmation."),
             cleTraduction("Seuls vos propres sites, dans Mes sites, peuvent être modifiés ou supprimés."),
         }},
        {cleTraduction("Navigateur de sites : ajouter un site à la voix"),
         {
             cleTraduction("Contrôle Majuscule N lance le dialogue à la voix pour ajouter un site."),
             cleTraduction("Une voix demande le nom du site ; attendez le bip, puis parlez."),
             cleTraduction("corvelune relit ce qu'il a compris et demande de confirmer."),
             cleTraduction("Dites oui, ou appuyez sur Entrée, pour confirmer."),
             cleTraduction("Dites non pour recommencer."),
             cleTraduction("Dites annuler, ou appuyez sur Échap, pour abandonner."),
             cleTraduction("L'adresse se donne ensuite de la même façon."),
             cleTraduction(
                 "Pour les signes de l'adresse, dites point, tiret, tiret bas, slash, arobase ou deux points."),
             cleTraduction("Par exemple, dire « radiofrance point fr » donne l'adresse radiofrance.fr."),
             cleTraduction("La première fois, vérifiez que le micro est branché et activé dans les réglages du son de "
                           "votre bureau."),
             cleTraduction(
                 "La reconnaissance de la parole se fait sur l'ordinateur ; quand elle n'existe pas pour votre "
                 "langue, corvelune le dit."),
             cleTraduction("Dans les Options, « Tester le micro et la dictée » vérifie que tout fonctionne."),
         }},
        {cleTraduction("Navigateur de sites : rechercher et importer"),
         {
             cleTraduction("Contrôle F recherche un site par son nom ou son adresse."),
             cleTraduction("Seuls les sites qui correspondent restent alors affichés."),
             cleTraduction("Contrôle Majuscule F réaffiche tous les sites."),
             cleTraduction("Contrôle I importe les favoris d'un navigateur installé sur l'ordinateur."),
             cleTraduction("Choisissez le navigateur dans la liste proposée (Chrome, Edge, Brave, Chromium, Vivaldi, "
                           "Opera…), ou choisissez vous-même un fichier de favoris."),
             cleTraduction("Les sites déjà présents dans Mes sites ne sont pas ajoutés une deuxième fois."),
         }},
        {cleTraduction("Calculatrice : faire un calcul"),
         {
             cleTraduction("Tapez un calcul, puis appuyez sur Entrée : par exemple 12 + 30, puis Entrée."),
             cleTraduction("Le résultat est affiché et annoncé aussitôt."),
             cleTraduction("Plus s'écrit +, et moins s'écrit -."),
             cleTraduction("Fois s'écrit * ou x."),
             cleTraduction("Divisé s'écrit / ou deux points."),
             cleTraduction("Pour les décimales, la virgule et le point conviennent tous les deux, par exemple 3,5."),
             cleTraduction("Les parenthèses regroupent une partie du calcul, par exemple (2 + 3) * 4."),
             cleTraduction("Le signe pour cent calcule un pourcentage, par exemple 200 + 10% donne 220."),
             cleTraduction("L'accent circonflexe élève à une puissance, par exemple 2^10."),
             cleTraduction("Un calcul qui commence par +, *, / ou ^ reprend le dernier résultat."),
             cleTraduction("Le mot rés désigne le dernier résultat, par exemple rés - 5."),
             cleTraduction("Entrée sur une saisie vide relit le dernier résultat."),
             cleTraduction("Une erreur est dite en toutes lettres, par exemple pour une division par zéro."),
         }},
        {cleTraduction("Calculatrice : l'historique"),
         {
             cleTraduction("Chaque calcul réussi s'ajoute en haut de l'historique."),
             cleTraduction("Dans la saisie, les flèches haut et bas rappellent les calculs précédents."),
             cleTraduction("Tabulation va à l'historique, et Tabulation revient à la saisie."),
             cleTraduction("Entrée sur une ligne de l'historique reprend son résultat dans la saisie."),
             cleTraduction("Suppr supprime un calcul de l'historique, après confirmation."),
             cleTraduction("Contrôle Majuscule C copie le dernier résultat."),
             cleTraduction("Échap vide la calculatrice affichée à l'écran."),
             cleTraduction("Les calculs enregistrés dans Documents restent en place."),
         }},
        {cleTraduction("Calculatrice : le mode scientifique"),
         {
             cleTraduction(
                 "Contrôle T passe du mode classique au mode scientifique, et inversement ; le mode choisi est "
                 "retenu."),
             cleTraduction("Racine carrée : racine 16, ou racine(16)."),
             cleTraduction("Racine cubique : racinecubique 27."),
             cleTraduction("Trigonométrie : sin, cos et tan."),
             cleTraduction("Leurs inverses : arcsin, arccos et arctan."),
             cleTraduction("Contrôle D choisit les angles en degrés ou en radians ; au début, ce sont les degrés."),
             cleTraduction("Logarithmes : ln pour le logarithme népérien, log pour la base 10, et log2."),
             cleTraduction("Exponentielle : exp."),
             cleTraduction("Valeur absolue : abs."),
             cleTraduction("Inverse : inv."),
             cleTraduction("Factorielle : un point d'exclamation après le nombre, par exemple 5!."),
             cleTraduction("Les constantes pi et e s'écrivent en lettres."),
             cleTraduction("2pi s'écrit sans signe entre le nombre et pi, comme 3(4+1)."),
             cleTraduction("Contrôle L affiche la liste de tous les signes et de toutes les fonctions."),
         }},
        {cleTraduction("Calculatrice : les calculs enregistrés"),
         {
             cleTraduction(
                 "Chaque calcul est enregistré dans le dossier Documents, sous-dossier « corvelune calculs »."),
             cleTraduction("Il y a un fichier par jour."),
             cleTraduction("Le dossier est créé au premier calcul s'il n'existe pas encore."),
             cleTraduction("Chaque fichier est un simple texte, lisible avec n'importe quel éditeur."),
             cleTraduction("Contrôle R parcourt les jours enregistrés, le plus récent en premier."),
             cleTraduction("Entrée ouvre le jour choisi."),
             cleTraduction("Entrée sur un calcul reprend son résultat dans la calculatrice."),
             cleTraduction("Suppr retire un calcul du fichier, après confirmation."),
             cleTraduction("Échap revient à la liste des jours, puis ferme."),
             cleTraduction("Les Options de la calculatrice ouvrent le dossier des calculs dans le gestionnaire de "
                           "fichiers."),
         }},
        {cleTraduction("Téléchargeur de vidéos"),
         {
             cleTraduction("Le Téléchargeur enregistre une vidéo à partir de son lien : YouTube et beaucoup d'autres "
                           "sites."),
             cleTraduction("Collez le lien avec Contrôle V, ou tapez-le, puis appuyez sur Entrée."),
             cleTraduction("Choisissez ensuite quoi télécharger : la vidéo en MP4, dans la meilleure qualité que "
                           "l'ordinateur sait lire, ou le son seul."),
             cleTraduction("Pour le son seul, les formats sont MP3, M4A, Opus, OGG, FLAC et WAV ; MP3 est conseillé."),
             cleTraduction("Le dernier choix est retenu pour la fois suivante."),
             cleTraduction("Pendant le téléchargement, le lien quitte le champ ; il y revient si le téléchargement "
                           "échoue."),
             cleTraduction("La progression est annoncée seulement à 25, 50 et 75 pour cent."),
             cleTraduction("Entrée sur un lien vide dit où en est le téléchargement."),
             cleTraduction("Échap arrête le téléchargement, après confirmation."),
             cleTraduction("À la fin, le nom du fichier est annoncé."),
             cleTraduction("Les fichiers vont dans le dossier Documents, sous-dossier « corvelune vidéos »."),
             cleTraduction("Tabulation va à la liste des fichiers téléchargés, le plus récent en premier."),
             cleTraduction("Entrée sur un fichier l'ouvre."),
             cleTraduction("Suppr met le fichier à la corbeille, après confirmation."),
             cleTraduction("Une autre Tabulation va au bouton qui ouvre le dossier."),
             cleTraduction("Les outils de téléchargement sont fournis avec le programme."),
             cleTraduction("Ils se mettent à jour tout seuls chaque semaine."),
             cleTraduction("Contrôle virgule ouvre les Options du Téléchargeur."),
             cleTraduction("Les Options permettent aussi de mettre les outils à jour."),
             cleTraduction("Ne téléchargez que ce que vous avez le droit de garder."),
         }},
        {cleTraduction("Programme TV"),
         {
             cleTraduction("Le Programme TV donne les programmes jusqu'à 5 jours à l'avance."),
             cleTraduction("Quand l'interface n'est pas en français, les titres et les résumés sont traduits sur "
                           "l'ordinateur, si cette langue est disponible."),
             cleTraduction(
                 "À la première ouverture, corvelune demande vos chaînes : les 26 chaînes de la TNT, ou celles "
                 "d'un fournisseur d'accès à internet : Free, Orange, SFR ou Bouygues Telecom."),
             cleTraduction("Avec un fournisseur, les chaînes suivent sa numérotation ; les chaînes sans numéro connu "
                           "viennent à la fin, par ordre alphabétique."),
             cleTraduction("Les numéros des fournisseurs sont ceux de leurs plans de numérotation connus lors de la "
                           "sortie de cette version."),
             cleTraduction("Le programme est téléchargé à l'ouverture, puis gardé une demi-journée."),
             cleTraduction("La liste commence par la soirée, à partir de 21 h."),
             cleTraduction("Chaque ligne donne la chaîne, l'heure et le titre du programme."),
             cleTraduction("Entrée sur une chaîne donne sa journée complète, de 5 h à 5 h le lendemain."),
             cleTraduction("Entrée sur un programme affiche son résumé complet ; Échap le ferme."),
             cleTraduction("Échap revient en arrière, puis ferme le Programme TV."),
             cleTraduction("Contrôle J passe au jour suivant, Contrôle Majuscule J au jour précédent."),
             cleTraduction("Tabulation va au champ du jour : tapez par exemple mercredi, demain ou le 28."),
             cleTraduction("Contrôle U recommence depuis les questions du début."),
             cleTraduction("Contrôle virgule ouvre les Options."),
         }},
        {cleTraduction("Radio"),
         {
             cleTraduction("La Radio propose les stations françaises et du monde entier de l'annuaire Radio Browser ; "
                           "une copie des listes est gardée sur l'ordinateur."),
             cleTraduction("Vous pouvez chercher une station par son nom."),
             cleTraduction("Le menu de la Radio propose : Favoris, Chercher une radio, Radios françaises et Divers."),
             cleTraduction("Les listes sont rangées par ordre alphabétique."),
             cleTraduction("La liste française est mise à jour à chaque ouverture, la liste Divers une fois par "
                           "semaine."),
             cleTraduction("Chaque station n'apparaît qu'une fois ; les noms écrits dans un alphabet non latin sont "
                           "laissés de côté."),
             cleTraduction("Tapez les premières lettres d'un nom pour aller à la station, puis Entrée pour l'écouter."),
             cleTraduction("Contrôle flèche haut et Contrôle flèche bas règlent le volume."),
             cleTraduction("Échap revient en arrière, puis ferme la fenêtre : la radio continue de jouer."),
             cleTraduction("Depuis n'importe quel outil, Contrôle P arrête la radio et Contrôle Majuscule P la met en "
                           "pause."),
             cleTraduction("Une station muette est signalée."),
         }},
        {cleTraduction("Radio : favoris et mise en veille"),
         {
             cleTraduction(
                 "Contrôle B ajoute la station aux favoris, ou l'en retire ; l'annonce contient le mot favori."),
             cleTraduction("Depuis un autre outil, Contrôle B ajoute la station en cours d'écoute."),
             cleTraduction("Les favoris viennent en premier dans le menu Radio."),
             cleTraduction("Dans les favoris, Suppr retire une station, et Alt flèche haut ou Alt flèche bas la "
                           "déplace."),
             cleTraduction(
                 "La mise en veille arrête l'écoute après 15, 30 ou 45 minutes, 1 heure, 1 heure 30, 2 heures, "
                 "ou à une heure donnée, par exemple 23 h 30."),
             cleTraduction("Elle se règle depuis le menu Radio, ou avec Contrôle virgule dans la Radio."),
             cleTraduction("Un avertissement est donné une minute avant l'arrêt."),
             cleTraduction("Le réveil se règle avec une heure et une station : un favori ou la station en cours "
                           "d'écoute."),
             cleTraduction("Il sonne une fois, tous les jours, ou du lundi au vendredi."),
             cleTraduction("Le réveil commence fort et annonce l'heure ; Contrôle P l'arrête."),
             cleTraduction("Si la station reste muette, une sonnerie la remplace."),
             cleTraduction("corvelune doit rester ouvert pour que le réveil sonne."),
             cleTraduction("L'ordinateur ne se met pas en veille tant qu'un réveil est programmé ; l'écran, lui, peut "
                           "s'éteindre."),
         }},
        {cleTraduction("Podcasts"),
         {
             cleTraduction("Le menu des Podcasts propose : Mes podcasts, Thématiques, Rechercher un podcast et "
                           "Reprendre l'écoute du dernier épisode."),
             cleTraduction("Thématiques présente des podcasts classés par thème."),
             cleTraduction("Rechercher un podcast trouve un podcast à partir de quelques mots."),
             cleTraduction("Les épisodes sont listés du plus récent au plus ancien, avec leur date et leur durée ; la "
                           "liste dit aussi si vous suivez le podcast."),
             cleTraduction(
                 "Contrôle B suit le podcast, ou cesse de le suivre après confirmation ; Annuler est alors le "
                 "bouton par défaut."),
             cleTraduction("Entrée sur un épisode lance seulement son écoute."),
             cleTraduction("Espace met en pause ou reprend l'écoute."),
             cleTraduction("Flèche droite lit le résumé de l'épisode ; Échap le ferme."),
             cleTraduction(
                 "Contrôle flèche droite avance de 30 secondes, Contrôle flèche gauche recule de 15 secondes."),
             cleTraduction("Contrôle flèche haut et Contrôle flèche bas règlent le volume."),
             cleTraduction("La position dans chaque épisode est retenue."),
             cleTraduction("Les épisodes écoutés jusqu'au bout sont marqués."),
             cleTraduction("Suppr retire un podcast de vos podcasts, après confirmation."),
             cleTraduction("Contrôle virgule ouvre les Options : vitesse, position, marquer comme écouté ou non."),
             cleTraduction("L'écoute continue dans les autres outils."),
             cleTraduction("Depuis n'importe quel outil, Contrôle P arrête l'écoute et Contrôle Majuscule P la met en "
                           "pause ou la reprend."),
             cleTraduction("La radio et un podcast ne jouent jamais en même temps."),
         }},
        {cleTraduction("Lecteur de documents"),
         {
             cleTraduction("Le Lecteur de documents lit le texte d'un document, même quand c'est une image."),
             cleTraduction("Tout se fait sur l'ordinateur : rien n'est envoyé ni gardé."),
             cleTraduction(
                 "Il propose ces emplacements : Téléchargements, Documents, Bureau, ou un autre emplacement."),
             cleTraduction(
                 "Les dossiers et les documents lisibles (PDF, photos, Word, textes) sont listés du plus récent "
                 "au plus ancien, avec leur genre et leur date."),
             cleTraduction(
                 "Les flèches, Entrée et les premières lettres d'un nom servent à choisir ; Échap remonte d'un "
                 "dossier."),
             cleTraduction("Un dossier que votre compte n'a pas le droit de lire est signalé."),
             cleTraduction("Après la lecture, Échap revient à la liste."),
             cleTraduction("Il lit aussi une image copiée, ou une capture d'écran copiée dans le presse-papiers avec "
                           "l'outil de capture du bureau."),
             cleTraduction("Le texte se lit ligne par ligne ; les pages des PDF sont annoncées."),
             cleTraduction("Contrôle S enregistre le texte dans le dossier Documents, sous-dossier « corvelune "
                           "documents »."),
             cleTraduction("Contrôle virgule ouvre le menu : enregistrer, tout copier, revenir au menu."),
             cleTraduction("Échap dans le menu le ferme."),
         }},
        {kTitreContacts,
         {
             cleTraduction(
                 "Chaque contact a un nom, un prénom, un téléphone portable, un téléphone fixe et une adresse "
                 "e-mail."),
             cleTraduction("La liste est rangée par ordre alphabétique ; tapez les premières lettres d'un nom pour y "
                           "aller."),
             cleTraduction("Contrôle N ajoute un contact, champ par champ ; il faut au moins un nom ou un prénom."),
             cleTraduction("Entrée ouvre les actions de la fiche : lire, appeler, écrire un e-mail, copier, modifier, "
                           "supprimer."),
             cleTraduction("Appeler demande portable ou fixe quand le contact a les deux."),
             cleTraduction("La fiche s'ouvre dans sa propre fenêtre."),
             cleTraduction("Les appels passent par l'application de téléphonie de l'ordinateur, s'il y en a une."),
             cleTraduction("Contrôle E modifie le contact ; Suppr le supprime, après confirmation."),
             cleTraduction("Contrôle I importe les contacts d'un compte Google, avec votre accord donné dans le "
                           "navigateur : le mot de passe reste chez Google, et l'accès est rendu à la fin."),
             cleTraduction("Contrôle I importe aussi un fichier vCard ; un contact déjà présent sous le même nom n'est "
                           "pas ajouté deux fois."),
             cleTraduction(
                 "Pour chaque contact importé, corvelune garde le nom, le prénom, les téléphones et l'e-mail."),
             cleTraduction("Les contacts sont chiffrés comme les sites quand un mot de passe de démarrage est défini. "
                           "Échap ferme les Contacts."),
         }},
        {cleTraduction("Chat"),
         {
             cleTraduction("Le Chat permet de discuter en direct avec les autres utilisateurs ; il est réservé aux "
                           "personnes de 18 ans ou plus."),
             cleTraduction(
                 "Pour créer le compte du Chat, il faut une adresse e-mail, un pseudo de 4 à 24 caractères et "
                 "un mot de passe d'au moins 10 caractères avec une majuscule."),
             cleTraduction("Un code à 6 chiffres arrive ensuite par e-mail pour vérifier l'adresse."),
             cleTraduction(
                 "Votre e-mail n'est jamais montré aux autres ; pour changer de pseudo, il faut passer par un "
                 "modérateur."),
             cleTraduction("Il y a un salon par langue de l'interface ; Contrôle L change de salon."),
             cleTraduction("Les 50 derniers messages sont affichés, et les nouveaux sont lus à voix haute."),
             cleTraduction(
                 "Tabulation va au champ pour écrire ; Entrée envoie, Alt Entrée commence une nouvelle ligne."),
             cleTraduction("Entrée sur un message propose : lire, répondre, écrire en privé, copier, signaler."),
             cleTraduction("Contrôle I dit qui est connecté."),
             cleTraduction("Contrôle R ouvre les réglages du Chat."),
             cleTraduction(
                 "Les messages sont effacés au plus tard après 30 jours ; vous pouvez choisir 15 ou 10 jours."),
             cleTraduction("Contrôle D ouvre les messages privés et rappelle leurs règles."),
             cleTraduction("Chaque conversation privée a ses propres clés."),
             cleTraduction("Les messages privés sont effacés après 24 heures."),
             cleTraduction("En cas d'oubli du mot de passe, un code envoyé par e-mail permet d'en choisir un nouveau."),
             cleTraduction("Les modérateurs ouvrent leur console avec Contrôle Majuscule M."),
             cleTraduction("Échap quitte le Chat."),
         }},
        {cleTraduction("Compte corvelune"),
         {
             cleTraduction(
                 "Pour créer votre compte, lisez les conditions d'utilisation, cochez les deux cases "
                 "(conditions acceptées, 18 ans ou plus), donnez votre e-mail et un mot de passe, puis le code "
                 "de vérification reçu par e-mail."),
             cleTraduction("Si vous avez déjà un compte du Chat, utilisez Se connecter, avec votre e-mail ou votre "
                           "pseudo : c'est le même compte."),
             cleTraduction("Le pseudo du Chat se choisit à la première ouverture du Chat."),
         }},
        {cleTraduction("Mot de passe et clé de récupération"),
         {
             cleTraduction("Au premier lancement, vous choisissez entre un mot de passe et pas de mot de passe."),
             cleTraduction("Le mot de passe compte au moins 10 caractères."),
             cleTraduction("Une clé de récupération s'affiche alors : gardez-la en lieu sûr."),
             cleTraduction("Elle sert avec le bouton Mot de passe oublié."),
             cleTraduction("Elle s'écrit en groupes de quatre caractères."),
             cleTraduction("Vous pouvez la copier, ou l'enregistrer dans un fichier texte."),
             cleTraduction("Les Options permettent de changer, supprimer ou créer le mot de passe, et d'activer ou de "
                           "désactiver le mot de passe au démarrage."),
         }},
        {cleTraduction("Réinitialiser les préférences"),
         {
             cleTraduction(
                 "La commande se trouve dans les Options de l'accueil, dans les Options du Navigateur de sites "
                 "et dans le menu corvelune."),
             cleTraduction("Une liste à cocher s'affiche : Espace ou Entrée coche ou décoche la ligne choisie."),
             cleTraduction("La première ligne coche ou décoche tout."),
             cleTraduction("La dernière ligne, « Réinitialiser les éléments cochés », lance la réinitialisation après "
                           "confirmation ; Échap ferme sans rien changer."),
             cleTraduction(
                 "Un mot de passe coché est effacé avec sa clé de récupération, et la question du mot de passe "
                 "revient au prochain lancement."),
         }},
        {cleTraduction("Tous les raccourcis clavier"),
         {
             cleTraduction("Partout : Commande 0, accueil."),
             cleTraduction("Partout : Commande 1, Navigateur de sites."),
             cleTraduction("Partout : Commande 2, Calculatrice."),
             cleTraduction("Partout : Commande 3, Téléchargeur de vidéos."),
             cleTraduction("Partout : Commande 4, Programme TV."),
             cleTraduction("Partout : Commande 5, liste des fonctions."),
             cleTraduction("Partout : Commande 6, Radio."),
             cleTraduction("Partout : Commande 7, Podcasts."),
             cleTraduction("Partout : Commande 8, Lecteur de documents."),
             kPartoutCommande9,
             cleTraduction("Partout : Commande Majuscule T, Chat."),
             cleTraduction("Partout : Commande P, arrêter la radio ou le podcast. Commande Majuscule P, pause ou "
                           "reprise."),
             cleTraduction("Partout : Commande B, ajouter ou retirer la radio des favoris."),
             cleTraduction("Partout : Commande virgule, Options."),
             cleTraduction("Partout : Commande Q, quitter."),
             cleTraduction("Sites : Entrée ou Commande O, ouvrir le site."),
             cleTraduction("Sites : Commande N, ajouter un site."),
             cleTraduction("Sites : Commande Majuscule N, ajouter un site à la voix."),
             cleTraduction("Sites : Commande E, modifier le site."),
             cleTraduction("Sites : Suppr ou Commande Suppr, supprimer le site."),
             cleTraduction("Sites : Commande F, rechercher. Commande Majuscule F, tout réafficher."),
             cleTraduction("Sites : Commande I, importer des favoris."),
             cleTraduction("Sites : Tabulation, changer de liste."),
             cleTraduction("Calculatrice : Entrée, calculer."),
             cleTraduction("Calculatrice : flèches haut et bas, rappeler un calcul."),
             cleTraduction("Calculatrice : Échap, tout vider."),
             cleTraduction("Calculatrice : Tabulation, aller à l'historique ou revenir."),
             cleTraduction("Calculatrice : Suppr dans l'historique, supprimer un calcul."),
             cleTraduction("Calculatrice : Commande T, mode classique ou scientifique."),
             cleTraduction("Calculatrice : Commande D, degrés ou radians."),
             cleTraduction("Calculatrice : Commande L, liste des signes et des fonctions."),
             cleTraduction("Calculatrice : Commande R, calculs enregistrés."),
             cleTraduction("Calculatrice : Commande Majuscule C, copier le dernier résultat."),
             cleTraduction("Vidéos : Commande V puis Entrée, coller un lien et télécharger."),
             cleTraduction("Vidéos : Entrée sur un lien vide, où en est le téléchargement."),
             cleTraduction("Vidéos : Échap, effacer le lien ou arrêter le téléchargement."),
             cleTraduction("Vidéos : Tabulation, aller aux fichiers téléchargés."),
             cleTraduction("Vidéos : Entrée dans les fichiers, ouvrir. Suppr, mettre à la corbeille."),
             cleTraduction("Télé : Entrée sur une chaîne, sa journée complète."),
             cleTraduction("Télé : Commande J, jour suivant. Commande Majuscule J, jour précédent."),
             cleTraduction("Télé : Tabulation, taper un jour, par exemple mercredi."),
             cleTraduction("Télé : Commande U, mettre à jour le programme."),
             cleTraduction("Radio : Option flèche haut ou bas dans les favoris, ranger la radio."),
             cleTraduction("Podcasts : Espace, pause ou reprise. Flèche droite, résumé de l'épisode."),
             cleTraduction("Podcasts : Commande B, suivre le podcast, ou ne plus le suivre après confirmation."),
             cleTraduction("Podcasts : Commande flèche droite, avancer de 30 secondes. Commande flèche gauche, reculer "
                           "de 15 secondes."),
             cleTraduction("Documents : Commande S, enregistrer le texte lu."),
             cleTraduction("Chat : Commande L, changer de salon. Commande I, qui est connecté. Commande D, messages "
                           "privés. Commande R, réglages."),
             cleTraduction("Chat : Tabulation, passer des messages au champ pour écrire. Entrée, envoyer."),
             cleTraduction("Chat : Commande Majuscule M, modération (modérateurs seulement)."),
         }},
    };
    // Returned by reference to the static table: no copy is made, and the reference stays valid
    // for the whole run. The table is const, so callers can read it but not change it.
    return chapitres;
}
} // namespace

// Says whether this build includes Contacts. The answer is fixed at compile time and cannot follow
// a tool switched on or off while the program runs. The guide opened from the shell therefore
// passes the application's own contactsActif() to filtrerChapitres(), and only chapitresVisibles()
// relies on this function.
bool guideAvecContacts() {
    // Compared with 0 so that any other value of the macro counts as "included", not just 1.
    return CORVELUNE_OUTIL_CONTACTS_ACTIF != 0;
}

// Translates the whole table into a new list, in the language in force at the time of the call.
// Each call does all the work again; chapitresGuide() is the one that keeps a result. Contacts are
// always included here, whatever the build, because leaving them out is the task of
// filtrerChapitres().
QList<ChapitreGuide> construireChapitresGuide() {
    QList<ChapitreGuide> chapitres;
    // Only sets memory aside: the list stays empty and the loop appends to it. The standard vector
    // counts with an unsigned type and Qt with the signed qsizetype, hence the explicit
    // conversion, which loses nothing at this size of 22 chapters.
    chapitres.reserve(qsizetype(tableChapitres().size()));
    for (const Chapitre& chapitre : tableChapitres()) {
        // The title is translated at once and the list of lines starts empty, to be filled below.
        // The title needs the same translation as the lines, because the filter later recognises
        // the Contacts chapter by its translated title.
        ChapitreGuide traduit{traduire(chapitre.titre), {}};
        traduit.lignes.reserve(qsizetype(chapitre.lignes.size()));
        // One translated line for each line of the table, in the same order, so a chapter has as
        // many lines after translation as before. The named constants go through the same call as
        // the other lines. This is what makes the filter's comparisons work: it translates the
        // same constants and expects identical texts.
        for (const char* ligne : chapitre.lignes)
            traduit.lignes << traduire(ligne);
        // Appended only once its lines are complete. The append copies the chapter, but Qt's
        // strings and lists share their contents until one of the copies is changed, so the texts
        // themselves are not duplicated.
        chapitres << traduit;
    }
    return chapitres;
}

// Returns the chapters to show. With Contacts, that is the list as received. Without them, the
// Contacts chapter goes, two shortcut lines go and two sentences are swapped for their shorter
// form. From the full table of 22 chapters, 21 remain; "L'accueil et les outils" goes from 23
// lines to 22, and "Pour bien commencer" keeps its 10 with the first one changed. The input must
// already be translated, in the language in force now: raw keys, or chapters translated into
// another language, would match nothing and pass through unfiltered.
QList<ChapitreGuide> filtrerChapitres(const QList<ChapitreGuide>& chapitres, bool avecContacts) {
    // Nothing to remove, so the list is returned as it is. The copy is cheap, because a QList
    // shares its contents with the original until one of them is modified.
    if (avecContacts)
        return chapitres;
    // Compared as translated texts on both sides, so the rule holds in every language.
    const QString titreContacts = traduire(kTitreContacts);
    // Translated once before the loops and not again for each line compared. Every text the filter
    // looks for has to remain distinct from the other texts in each language: if a translation
    // gave some other line exactly the same wording as one of these two, that line would be
    // dropped as well.
    const QString commande9 = traduire(kCommande9);
    const QString partout9 = traduire(kPartoutCommande9);
    // These two texts are looked for in order to be replaced, not dropped. Removing the sentence
    // that counts the tools, or the one that lists what the home window offers, would take away
    // information that is still needed without Contacts.
    const QString neufOutils = traduire(kNeufOutils);
    const QString accueilAvec = traduire(kAccueilAvecContacts);
    // The result is a new list: the input is const and may be the cached list of chapitresGuide(),
    // which must keep its Contacts chapter for later calls.
    QList<ChapitreGuide> visibles;
    for (const ChapitreGuide& chapitre : chapitres) {
        // The whole chapter is skipped without a look at its lines, so a line added to the
        // Contacts chapter needs no change here. The comparison is exact, capitals included, and
        // covers the full title, so "Compte corvelune" or "Chat" can never be taken for it.
        if (chapitre.titre == titreContacts)
            continue;
        // Starts from the title alone and takes the lines one by one, so that a dropped line
        // leaves no empty entry for the screen reader to stop on.
        ChapitreGuide garde{chapitre.titre, {}};
        for (const QString& ligne : chapitre.lignes) {
            // Both wordings are tested in every chapter, though each appears in only one: the
            // first under home and the tools, the second in the list of all shortcuts. The filter
            // thus does not depend on where a line stands, and moving it to another chapter needs
            // no change here.
            if (ligne == commande9 || ligne == partout9)
                continue;
            // A replacement goes in at the place of the line it replaces, so the reading order
            // holds. For example, the first line of the first chapter, which announces nine tools,
            // becomes the one that announces eight, and the nine lines after it are copied
            // unchanged. A line that matches neither text is kept as it is. A further sentence
            // that differs without Contacts needs a pair of constants, its "with" form in the
            // table and one more branch here.
            if (ligne == neufOutils)
                garde.lignes << traduire(kHuitOutils);
            else if (ligne == accueilAvec)
                garde.lignes << traduire(kAccueilSansContacts);
            else
                garde.lignes << ligne;
        }
        // Added even if the filter had removed all its lines. This does not happen with the
        // present table, where the two dropped lines stand among many others, but a chapter made
        // only of such lines would remain as a bare title.
        visibles << garde;
    }
    return visibles;
}

// Translates the full manual at the first call and hands out that same list afterwards, Contacts
// included. A language chosen later does not reach it; this fits the program, which restarts to
// change its language. Callers that need the shorter manual pass this list to filtrerChapitres(),
// which leaves it untouched.
const QList<ChapitreGuide>& chapitresGuide() {
    // The initialiser of a static local runs only once, even if several threads arrive together,
    // so the table is never translated twice through this function.
    static const QList<ChapitreGuide> chapitres = construireChapitresGuide();
    return chapitres;
}

// The manual as this build should show it, filtered by the compile-time flag and then kept.
// Because the result is fixed at the first call, it does not suit a caller for whom Contacts may
// be switched on or off during the run; such a caller filters chapitresGuide() itself with the
// current state, as the shell does when it opens the guide.
const QList<ChapitreGuide>& chapitresVisibles() {
    // The call to chapitresGuide() finishes building the full list before this one exists, so at
    // exit the two are destroyed in the opposite order. When the build includes Contacts, the
    // filter returns its input and both lists share the same contents in memory.
    static const QList<ChapitreGuide> visibles = filtrerChapitres(chapitresGuide(), guideAvecContacts());
    return visibles;
}

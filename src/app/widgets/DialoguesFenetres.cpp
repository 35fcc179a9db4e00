#include "app/widgets/DialoguesFenetres.h"

#include "app/Traduction.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

// Minimal windows; the keyboard widgets replace them.
void DialoguesFenetres::montrerInformation(const QString& titre, const QString& texte) {
    QMessageBox boite(QMessageBox::Information, titre, titre);
    boite.setInformativeText(texte);
    boite.addButton(traduire("OK"), QMessageBox::AcceptRole);
    boite.exec();
}

bool DialoguesFenetres::montrerConfirmation(const QString& titre, const QString& texte, const QString& action) {
    return montrerAlerte(titre, texte, {traduire("Annuler"), action}, 0) == 1;
}

std::optional<QString> DialoguesFenetres::montrerDemandeTexte(const QString& titre, const QString& message,
                                                              bool secret, const QString& valeur) {
    bool ok = false;
    const QString texte = QInputDialog::getText(nullptr, titre, message,
                                                secret ? QLineEdit::Password : QLineEdit::Normal, valeur, &ok);
    if (!ok)
        return std::nullopt;
    return texte;
}

int DialoguesFenetres::montrerAlerte(const QString& titre, const QString& texte, const QStringList& boutons,
                                     int indexEchap) {
    QMessageBox boite(QMessageBox::NoIcon, titre, titre);
    boite.setInformativeText(texte);
    QList<QPushButton*> liste;
    for (const QString& b : boutons)
        liste << boite.addButton(b, QMessageBox::ActionRole);
    if (!liste.isEmpty())
        boite.setDefaultButton(liste.first());
    if (indexEchap >= 0 && indexEchap < liste.size())
        boite.setEscapeButton(liste.at(indexEchap));
    boite.exec();
    const int index = int(liste.indexOf(static_cast<QPushButton*>(boite.clickedButton())));
    return index < 0 ? indexEchap : index;
}

/*
 * Answers the program's message requests with Qt boxes and the program's own dialogs. Each request
 * first restores the mouse cursor, then builds a modal box or dialog on the stack, runs it and
 * turns its outcome into the program's codes. Message and error boxes are owned by the window
 * named in the request and are centred on it. Text input and choice read the dialog's Resultat (1
 * or 2). Password dialogs are run by one template that maps QDialog::Accepted to 1 and anything
 * else to 2; text is returned only when the result is 1.
 */
#include "ui/ServiceMessagesQt.h"

#include "ui/ErrorMessageBox.h"
#include "ui/PasswordDlg.h"
#include "ui/PasswordNew.h"
#include "ui/PetitDialogue.h"
#include "ui/SuperPass.h"
#include "ui/WrkInputText.h"
#include "ui/WrkSelectItem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// IconeMessage::Aucune, and any value not listed, give no icon.
QMessageBox::Icon iconeQt(IconeMessage icone) {
    switch (icone) {
    case IconeMessage::Avertissement:
        return QMessageBox::Warning;
    case IconeMessage::Erreur:
        return QMessageBox::Critical;
    case IconeMessage::Information:
        return QMessageBox::Information;
    case IconeMessage::Question:
        return QMessageBox::Question;
    case IconeMessage::Aucune:
        break;
    }
    return QMessageBox::NoIcon;
}

// Any result code other than Annuler, Oui or Non gets an "OK" button with the accept role.
QPushButton* ajouterBouton(QMessageBox& boite, int resultat) {
    switch (resultat) {
    case MsgResultat::Annuler:
        return boite.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    case MsgResultat::Oui:
        return boite.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    case MsgResultat::Non:
        return boite.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    default:
        return boite.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
}
} // namespace

// Top-level windows are checked in order, each one by its own name before its descendants. A
// descendant that matches gives its top-level window, so the box is owned by a window and not by a
// control.
QWidget* TServiceMessagesQt::fenetreProprietaire(const QString& nom) {
    if (nom.isEmpty())
        return nullptr;
    const QList<QWidget*> fenetres = QApplication::topLevelWidgets();
    for (QWidget* w : fenetres) {
        if (w->objectName() == nom)
            return w;
        if (QWidget* enfant = w->findChild<QWidget*>(nom))
            return enfant->window();
    }
    return nullptr;
}

void TServiceMessagesQt::retablirCurseur() {
    // Override cursors stack up, so one restore is needed for each one that was set; the loop
    // empties the stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int TServiceMessagesQt::message(const DemandeMessage& d) {
    retablirCurseur();
    QMessageBox boite(fenetreProprietaire(d.proprietaire));
    boite.setWindowTitle(d.titre);
    boite.setText(d.texte);
    boite.setIcon(iconeQt(d.icone));
    // Buttons are added in the order of the result codes, so button i stands for resultats[i].
    const QList<int> resultats = d.resultats();
    QList<QPushButton*> boutons;
    for (int r : resultats)
        boutons.append(ajouterBouton(boite, r));
    // When boutonDefaut is outside the list, the first button becomes the default.
    boite.setDefaultButton(boutons.value(d.boutonDefaut, boutons.first()));
    CentrerALAffichage(&boite);
    boite.exec();
    // For example, with results {Oui, Non, Annuler} a click on "&Non" gives i = 1 and the code
    // Non. When the box is closed without a button, clickedButton gives no match and i is -1.
    const int i = boutons.indexOf(static_cast<QPushButton*>(boite.clickedButton()));
    if (i >= 0)
        return resultats[i];
    // Closed without a button: Cancel when there is one, as Windows does.
    return resultats.contains(MsgResultat::Annuler) ? int(MsgResultat::Annuler)
                                                    : d.resultatDefaut();
}

void TServiceMessagesQt::erreur(const DemandeErreur& d) {
    retablirCurseur();
    // Centred on the owner's window, or on the main window when there is no owner.
    QWidget* parent = fenetreProprietaire(d.proprietaire);
    // With no owner found, the active window becomes the parent.
    TfErrorMessageBox fenetre(parent ? parent : QApplication::activeWindow());
    fenetre.DefinirMessage(d.texte, d.critique);
    CentrerALAffichage(&fenetre);
    fenetre.exec();
}

int TServiceMessagesQt::saisirTexte(const DemandeSaisie& d, QString& texte) {
    retablirCurseur();
    TfWrkInputText dialogue;
    dialogue.Preparer(d);
    dialogue.exec();
    // On anything other than 1 the text is emptied, so a cancelled input never returns what was
    // typed.
    texte = dialogue.Resultat() == 1 ? dialogue.Texte() : QString();
    return dialogue.Resultat();
}

int TServiceMessagesQt::choisir(const DemandeChoix& d, int& index) {
    retablirCurseur();
    TfWrkSelectItem dialogue;
    dialogue.setWindowTitle(d.titre);
    dialogue.memoLaius->setPlainText(d.invite);
    for (const QString& e : d.elements)
        dialogue.AjouterElement(e);
    dialogue.exec();
    // -1 unless the dialog was accepted.
    index = dialogue.Resultat() == 1 ? dialogue.IndexSelectionne() : -1;
    return dialogue.Resultat();
}

namespace {
// The three password dialogs have the same Preparer and Texte methods but no common base for them,
// hence the template. It reads QDialog::result rather than Resultat.
template <class Dialogue>
int executer(Dialogue& dialogue, const DemandeMotDePasse& d, QString& texte) {
    dialogue.Preparer(d);
    dialogue.exec();
    const int resultat = dialogue.result() == QDialog::Accepted ? 1 : 2;
    texte = resultat == 1 ? dialogue.Texte() : QString();
    return resultat;
}
} // namespace

int TServiceMessagesQt::motDePasse(const DemandeMotDePasse& d, QString& texte) {
    retablirCurseur();
    // Password dialogs are parented to the active window, not to the owner named in a request.
    QWidget* parent = QApplication::activeWindow();
    switch (d.genre) {
    case GenreMotDePasse::Nouveau: {
        TfPasswordNew dialogue(parent);
        return executer(dialogue, d, texte);
    }
    case GenreMotDePasse::Superviseur: {
        TfSuperPass dialogue(parent);
        return executer(dialogue, d, texte);
    }
    // Saisie, and any genre not listed, fall through to TfPasswordDlg.
    case GenreMotDePasse::Saisie:
        break;
    }
    TfPasswordDlg dialogue(parent);
    return executer(dialogue, d, texte);
}

/*
 * Builds the login password dialog and the shared pieces that it and the new-password dialog use:
 * the F1 handler, the masked field limited to LongueurMaxMotDePasse characters, and a hint that
 * appears once a field is full. The dialog starts as rejected, shows a caller-given title when one
 * is supplied, and returns the typed text through Texte().
 */
#include "ui/PasswordDlg.h"

#include "ui/Aide.h"
#include "users/CMotDePasse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

bool ToucheAideLogin(QKeyEvent* evenement) {
    if (evenement->key() != Qt::Key_F1 || evenement->modifiers() != Qt::NoModifier)
        return false;
    // Opens the help over the active window, not over the widget that received the key.
    AfficherAide(QApplication::activeWindow(), kContexteAideLogin);
    evenement->accept();
    return true;
}

QLineEdit* ChampMotDePasse(QWidget* parent, const QString& nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(LongueurMaxMotDePasse);
    e->setMinimumWidth(220);
    return e;
}

QLabel* AvisLongueurMax(QWidget* parent, const QList<QLineEdit*>& champs) {
    auto* avis =
        new QLabel(QStringLiteral("%1 caractères au plus").arg(LongueurMaxMotDePasse), parent);
    avis->setObjectName(QStringLiteral("lLongueurMax"));
    avis->hide();
    // Shown when any field has reached its limit and hidden again once all fields are shorter. The
    // list of fields is captured by copy.
    const auto suivre = [avis, champs] {
        bool plein = false;
        for (const QLineEdit* c : champs)
            plein = plein || c->text().size() >= c->maxLength();
        avis->setVisible(plein);
    };
    for (QLineEdit* c : champs)
        QObject::connect(c, &QLineEdit::textChanged, avis, suivre);
    return avis;
}

TfPasswordDlg::TfPasswordDlg(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fPasswordDlg"), QStringLiteral("Mot de passe")) {
    SetContexteAide(kContexteAideLogin);
    lInvite = new QLabel(QStringLiteral("Veuillez saisir le mot de passe :"), this);
    lInvite->setObjectName(QStringLiteral("lInvite"));
    ePassword = ChampMotDePasse(this, QStringLiteral("ePassword"));
    lLongueurMax = AvisLongueurMax(this, {ePassword});
    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(ePassword);
    l->addWidget(lLongueurMax);
    l->addLayout(RangeeBoutons(QStringLiteral("OK"), QStringLiteral("bOk"),
                               QStringLiteral("Annuler"), QStringLiteral("bCancel")));
    // A dialog closed without either button therefore reads as cancelled.
    setResult(QDialog::Rejected);
}

void TfPasswordDlg::Preparer(const DemandeMotDePasse& demande) {
    // An empty title keeps the caption set at construction.
    if (!demande.titre.isEmpty())
        setWindowTitle(demande.titre);
}

QString TfPasswordDlg::Texte() const {
    return ePassword->text();
}

void TfPasswordDlg::showEvent(QShowEvent* evenement) {
    TfPetitDialogue::showEvent(evenement);
    // Set after the base handler, so the field holds the focus once the dialog is shown.
    ePassword->setFocus();
}

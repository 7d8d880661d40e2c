/*
 * Gives every settings page its frame: the page's own widget area above a row of three buttons,
 * and a modified state that enables "&Appliquer". The page is modified when its own flag is set or
 * when one of its bindings differs from the value it last retained; the bindings' changement()
 * signal refreshes the button. Each button, show and close event reaches its virtual handler
 * through executer, which turns an escaping error into an error report. "&Fermer" closes only when
 * Valider neither called EchecValider nor left the page modified.
 */
#include "ui/OptGenericForm.h"

#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "ui/Aide.h"
#include "ui/Liaisons.h"
#include "ui/OutilsEcran.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kQuestionModifie =
    QStringLiteral("Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? ");
const QString kValiderAbsent = QStringLiteral(
    "ERREUR Interne : la méthode de Validation n'a pas été implantée pour ce module.");
} // namespace

TfOptGenericForm::TfOptGenericForm(QWidget* proprietaire)
    : QWidget(proprietaire), m_liaisons(new TLiaisons(this)) {
    // The page frees itself when it closes; fermee() is emitted just before that happens.
    setAttribute(Qt::WA_DeleteOnClose);
    // Each edit of a bound control re-evaluates Modifie(), so setting a value back to its loaded
    // value disables "&Appliquer" again.
    connect(m_liaisons, &TLiaisons::changement, this, &TfOptGenericForm::majAppliquer);
    m_contenu = new QWidget(this);
    m_contenu->setObjectName(QStringLiteral("pContenu"));
    bExAppliquer = bouton(QStringLiteral("bExAppliquer"), QStringLiteral("&Appliquer"),
                          QStringLiteral("valide la saisie en cours"));
    bExAppliquer->setDefault(true);
    bExCancel = bouton(QStringLiteral("bExCancel"), QStringLiteral("&Annuler"),
                       QStringLiteral("Annule les Modification"));
    bExClose = bouton(QStringLiteral("bExClose"), QStringLiteral("&Fermer"),
                      QStringLiteral("ferme cette fenêtre"));

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(bExAppliquer);
    boutons->addWidget(bExCancel);
    boutons->addWidget(bExClose);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_contenu, 1);
    l->addLayout(boutons);

    connect(bExAppliquer, &QPushButton::clicked, this,
            [this] { executer("Valider", &TfOptGenericForm::bExAppliquerClick); });
    connect(bExCancel, &QPushButton::clicked, this,
            [this] { executer("Valider", &TfOptGenericForm::bExCancelClick); });
    connect(bExClose, &QPushButton::clicked, this,
            [this] { executer("Valider", &TfOptGenericForm::bExCloseClick); });
    // Starts with "&Appliquer" disabled.
    SetModifie(false);
}

QPushButton* TfOptGenericForm::bouton(const QString& nom, const QString& texte,
                                      const QString& bulle) {
    auto* b = new QPushButton(texte, this);
    b->setObjectName(nom);
    b->setToolTip(bulle);
    return b;
}

bool TfOptGenericForm::Modifie() const {
    // A flag set by the page keeps it modified even when every binding is back at its reference.
    return m_modifie || m_liaisons->modifiees();
}

void TfOptGenericForm::SetModifie(bool modifie) {
    m_modifie = modifie;
    // Only clearing resets the references. SetModifie(true) leaves them as they are, so bindings
    // that were already changed stay modified.
    if (!modifie)
        m_liaisons->retenir();
    majAppliquer();
}

void TfOptGenericForm::majAppliquer() {
    bExAppliquer->setEnabled(Modifie());
}

void TfOptGenericForm::ConfirmerModifications() {
    if (!Modifie())
        return;
    // Asks a yes/no question. Only "Oui" saves; any other answer drops the changes silently.
    const int flags = MsgFlag::OuiNon | MsgFlag::Rien | MsgFlag::Question;
    if (MessageApp(this, kQuestionModifie, TitreApp, flags) == MsgResultat::Oui)
        Valider();
}

void TfOptGenericForm::Valider() {
    // Reached only by a page that does not override Valider. It writes nothing, so it does not
    // call SetModifie(false).
    MessageApp(this, kValiderAbsent, TitreApp, MsgFlag::Ok | MsgFlag::Information);
}

void TfOptGenericForm::FormShow() {
    SetModifie(false);
}

void TfOptGenericForm::bExAppliquerClick() {
    Valider();
}

void TfOptGenericForm::bExCancelClick() {
    ConfirmerModifications();
    close();
}

void TfOptGenericForm::bExCloseClick() {
    // Cleared before each attempt, so a failure from an earlier click does not keep the page open
    // now.
    m_echecValider = false;
    Valider();
    // A Valider that returns normally but leaves bindings differing from their references also
    // keeps the page open.
    if (m_echecValider || Modifie())
        return;
    close();
}

void TfOptGenericForm::FormClose() {}

void TfOptGenericForm::AideF1() {
    AfficherAide(this, m_tag);
}

void TfOptGenericForm::showEvent(QShowEvent* evenement) {
    // Runs on each show, so multi-line edits that a page adds after construction also get Tab
    // moving between fields.
    TabulationEntreChamps(this);
    QWidget::showEvent(evenement);
    // Restoring a minimised window shows the page again: that is no new show of the page.
    if (!evenement->spontaneous())
        executer("FormShow", &TfOptGenericForm::FormShow);
}

void TfOptGenericForm::closeEvent(QCloseEvent* evenement) {
    executer("FormClose", &TfOptGenericForm::FormClose);
    evenement->accept();
    Q_EMIT fermee();
}

void TfOptGenericForm::keyPressEvent(QKeyEvent* evenement) {
    // Any modifier, for example Shift+F1, and pages that do not handle F1 themselves, pass the key
    // to the base class and from there to the parent.
    if (m_gereF1 && evenement->key() == Qt::Key_F1 && evenement->modifiers() == Qt::NoModifier) {
        AideF1();
        evenement->accept();
        return;
    }
    QWidget::keyPressEvent(evenement);
}

// Qt cannot carry an exception through its event loop: the error stops the handler here.
// Whatever the handler writes is recorded in the history under the page's caption.
void TfOptGenericForm::executer(const char* operation, void (TfOptGenericForm::*gestionnaire)()) {
    // Built before the handler runs, so the location is available to the catch blocks, for example
    // "TfOptX.FormShow".
    const QString emplacement = QString::fromLatin1(metaObject()->className()) + QLatin1Char('.') +
                                QString::fromLatin1(operation);
    // Lives for the whole handler call, including an error report made in a catch block.
    const TEcranHistorique ecran(windowTitle());
    try {
        (this->*gestionnaire)();
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), emplacement);
    } catch (const std::exception& e) {
        ErreurApp(this, QString::fromLocal8Bit(e.what()), emplacement);
    }
}

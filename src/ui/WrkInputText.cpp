/*
 * The text input dialog. Preparer, called before exec, sets the caption, prompt, initial text,
 * whether empty text is allowed, whether the memo is multi-line and whether cancel is offered.
 * Each show sets the memo's height for the mode and puts the focus on it. The memo's Enter key is
 * caught by an event filter and clicks "&Ok", so a typed Enter still goes through Accepter.
 */
#include "ui/WrkInputText.h"

#include "core/StrMan.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfWrkInputText::TfWrkInputText(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fWrkInputText"),
                      QStringLiteral("Entrez votre texte")) {
    // Keeps the input dialog above other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    construire();
    resize(420, 160);
}

void TfWrkInputText::construire() {
    mmInfo = new QPlainTextEdit(QStringLiteral("Entrez votre texte : "), this);
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    mmInfo->setFrameShape(QFrame::NoFrame);
    mmInfo->setFocusPolicy(Qt::NoFocus);
    mmInfo->setBackgroundRole(QPalette::Window);
    mmInfo->setMaximumHeight(50);

    mmTexte = new QPlainTextEdit(this);
    mmTexte->setObjectName(QStringLiteral("mmTexte"));
    // The filter sees the memo's key presses before the editor does, which lets Enter be taken
    // away from it.
    mmTexte->installEventFilter(this);

    auto* l = new QVBoxLayout(this);
    l->addWidget(mmInfo);
    l->addWidget(mmTexte);
    // "&Ok" sits just left of "&Annuler"; with "&Annuler" hidden it takes its place.
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
}

void TfWrkInputText::Preparer(const DemandeSaisie& d) {
    setWindowTitle(d.titre);
    mmInfo->setPlainText(d.invite);
    m_videAutorise = d.videAutorise;
    m_multiLigne = d.multiLigne;
    mmTexte->setPlainText(d.texteInitial);
    // Without cancel the button is hidden, and Escape and the close cross do nothing.
    SetAvecAnnuler(d.avecAnnuler);
}

QString TfWrkInputText::Texte() const {
    return mmTexte->toPlainText();
}

void TfWrkInputText::showEvent(QShowEvent* evenement) {
    // 50 px fits a few lines, 25 px about one; the height is fixed so the layout does not stretch
    // the memo.
    mmTexte->setFixedHeight(m_multiLigne ? 50 : 25);
    bOk->setDefault(true);
    TfPetitDialogue::showEvent(evenement);
    // Done after the base handler so the memo ends up with the focus.
    mmTexte->setFocus();
}

bool TfWrkInputText::Accepter() {
    // Text that TrimStr reduces to nothing is refused unless the request allows empty text.
    if (!StrMan().TrimStr(Texte()).isEmpty() || m_videAutorise)
        return true;
    MessageApp(this, QStringLiteral("Vous devez entrez un texte ou annuler !"), TitreApp,
               MsgFlag::Ok);
    mmTexte->setFocus();
    return false;
}

bool TfWrkInputText::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == mmTexte && evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        // Both the main Return key and the keypad Enter are handled.
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
            // Enter never breaks the line; Ctrl+Enter does, in a multi-line memo.
            if (m_multiLigne && (touche->modifiers() & Qt::ControlModifier)) {
                mmTexte->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // Plain Enter, and Ctrl+Enter in a single-line memo, click Ok; returning true keeps
            // the memo from inserting a line break.
            bOk->click();
            return true;
        }
    }
    // Other events and other watched objects go to the base class.
    return TfPetitDialogue::eventFilter(objet, evenement);
}

/*
 * Gives the program's small dialogs their shared behaviour: where they appear, the row of two
 * buttons, the result code and F1 help. Each show sets the result back to 2, sets tabbing between
 * fields, widens the dialog for its title and then centres it, so a reopened dialog starts fresh
 * and sits in the right place. The first button goes through valider, which asks the subclass's
 * Accepter before closing with 1. Escape and the close cross go through reject, which closes only
 * when cancel is allowed. CentrerALAffichage gives other windows the same centring through an
 * event filter that acts on each Show.
 */
#include "ui/PetitDialogue.h"

#include "core/Historique.h"
#include "ui/Aide.h"
#include "ui/OutilsEcran.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
// The main window when it is shown, null otherwise.
QWidget* fenetrePrincipaleVisible() {
    // The first top-level widget named "fMain" that is visible wins; a hidden main window counts
    // as none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fMain") && w->isVisible())
            return w;
    return nullptr;
}

// Widens a dialog whose title would not fit in its title bar.
void elargirPourLeTitre(QWidget* fenetre) {
    // The title bar also holds the window's icon and its close button.
    const int besoin = fenetre->fontMetrics().horizontalAdvance(fenetre->windowTitle()) + 120;
    // With no screen the width is left at what the title needs. For example, a title 300 px wide
    // needs 420 px; on a 1920 px screen a 350 px dialog grows to 420 px and is never made
    // narrower.
    const QScreen* ecran = fenetre->screen();
    const int largeur = std::min(besoin, ecran ? ecran->availableGeometry().width() : besoin);
    if (fenetre->width() < largeur)
        fenetre->resize(largeur, fenetre->height());
}
} // namespace

void CentrerFenetre(QWidget* fenetre) {
    // The reference is the parent's top-level window, not the parent widget itself, so a dialog
    // opened from a nested control is still centred on the whole window.
    QWidget* parent = fenetre->parentWidget() ? fenetre->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible())
        parent = fenetrePrincipaleVisible();
    // When the main window is the one being centred, it would otherwise be centred on itself; it
    // falls back to the primary screen instead.
    if (parent == fenetre)
        parent = nullptr;
    QRect zone;
    if (parent)
        zone = parent->frameGeometry();
    else if (const QScreen* ecran = QGuiApplication::primaryScreen())
        zone = ecran->availableGeometry();
    // With no parent and no primary screen the zone stays empty and the window is left where it
    // is.
    if (!zone.isValid())
        return;
    QRect cadre(QPoint(), fenetre->size());
    cadre.moveCenter(zone.center());
    // Never past the screen's edges, whatever the size of the window it is centred on.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        const QRect ecranUtile = ecran->availableGeometry();
        // The std::max keeps the upper bound of std::clamp at least as large as the lower bound
        // when the window is wider than the screen. For example, with screen edges 0 to 1919 and a
        // window 2000 px wide, the upper bound is -81, max makes it 0, and the window's left edge
        // is set to 0.
        cadre.moveLeft(std::clamp(cadre.left(), ecranUtile.left(),
                                  std::max(ecranUtile.left(), ecranUtile.right() - cadre.width())));
        cadre.moveTop(std::clamp(cadre.top(), ecranUtile.top(),
                                 std::max(ecranUtile.top(), ecranUtile.bottom() - cadre.height())));
    }
    fenetre->move(cadre.topLeft());
}

namespace {
// Parented to the window it watches, so it is destroyed with that window.
class TCentrage : public QObject {
public:
    using QObject::QObject;
    // Returning false lets the Show event through to the window; by then the window has its size,
    // so the centring uses the final size.
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Show)
            CentrerFenetre(static_cast<QWidget*>(objet));
        return false;
    }
};
} // namespace

void CentrerALAffichage(QWidget* fenetre) {
    fenetre->installEventFilter(new TCentrage(fenetre));
}

TfPetitDialogue::TfPetitDialogue(QWidget* parent, const QString& nom, const QString& titre)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(nom);
    setWindowTitle(titre);
}

QHBoxLayout* TfPetitDialogue::RangeeBoutons(const QString& texteOk, const QString& nomOk,
                                            const QString& texteAnnuler,
                                            const QString& nomAnnuler) {
    bOk = new QPushButton(texteOk, this);
    bOk->setObjectName(nomOk);
    // The default button is the one Enter presses in the dialog.
    bOk->setDefault(true);
    bCancel = new QPushButton(texteAnnuler, this);
    bCancel->setObjectName(nomAnnuler);
    // Ok goes through valider rather than accept, so the subclass's Accepter can keep the dialog
    // open.
    connect(bOk, &QPushButton::clicked, this, &TfPetitDialogue::valider);
    connect(bCancel, &QPushButton::clicked, this, &TfPetitDialogue::reject);
    auto* rangee = new QHBoxLayout;
    rangee->addStretch();
    rangee->addWidget(bOk);
    rangee->addWidget(bCancel);
    return rangee;
}

void TfPetitDialogue::SetAvecAnnuler(bool avecAnnuler) {
    m_avecAnnuler = avecAnnuler;
    if (bCancel)
        bCancel->setVisible(avecAnnuler);
}

int TfPetitDialogue::exec() {
    // The history object lives for the whole modal loop and is destroyed when exec returns.
    const TEcranHistorique ecran(windowTitle());
    return QDialog::exec();
}

// A dialog that writes when accepted is recorded in the history under its caption.
void TfPetitDialogue::valider() {
    const TEcranHistorique ecran(windowTitle());
    // A refusal leaves the dialog open and the result at 2.
    if (!Accepter())
        return;
    m_resultat = 1;
    accept();
}

void TfPetitDialogue::reject() {
    // Escape and the close cross both end up here, so without cancel neither of them closes the
    // dialog.
    if (!m_avecAnnuler)
        return;
    m_resultat = 2;
    QDialog::reject();
}

void TfPetitDialogue::showEvent(QShowEvent* evenement) {
    // Reset on each show so a dialog that is reused does not report the acceptance from its
    // previous run.
    m_resultat = 2;
    TabulationEntreChamps(this);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Only shows that the program triggers resize and move the dialog, so a position the
    // user chose is not undone.
    if (!evenement->spontaneous())
        elargirPourLeTitre(this);
    QDialog::showEvent(evenement);
    // Centred after the widening and after the base handler, so the final width is the one that is
    // centred.
    if (!evenement->spontaneous())
        CentrerFenetre(this);
}

void TfPetitDialogue::keyPressEvent(QKeyEvent* evenement) {
    // F1 opens help only when a context is set and no modifier is held; every other key, including
    // Escape, gets the default handling.
    if (m_contexteAide > 0 && evenement->key() == Qt::Key_F1 &&
        evenement->modifiers() == Qt::NoModifier) {
        AfficherAide(this, m_contexteAide);
        evenement->accept();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

/*
 * Builds the two dialogs of the practice's settings: a read-only list of lines (comparison or
 * import result) and the import preview. The preview shows the lines of a first TImportParametres
 * and keeps a callback; ticking or unticking the delete option calls the callback again and shows
 * the new lines. If that call fails, the box goes back to its earlier state without calling it
 * again. Importer is enabled only when the preview counts at least one change, and Annuler starts
 * as both the default button and the focused one.
 */
#include "patients/ParametresDlg.h"

#include "core/Erreur.h"
#include "core/Messages.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The maintenance page's help tells what these dialogs show.
const int kContexteAide = 9;

// A fixed-width font keeps columns aligned across lines; the lines are joined with newlines and
// cannot be edited.
QPlainTextEdit* zoneLignes(QWidget* parent, const QString& nom, const QStringList& lignes) {
    auto* z = new QPlainTextEdit(parent);
    z->setObjectName(nom);
    z->setReadOnly(true);
    z->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    z->setPlainText(lignes.join(QLatin1Char('\n')));
    return z;
}

// The prompt can be selected with the mouse, so a file path in it can be copied.
QLabel* etiquetteInvite(QWidget* parent, const QString& invite) {
    auto* l = new QLabel(invite, parent);
    l->setObjectName(QStringLiteral("lInvite"));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}
} // namespace

TfLignesParametres::TfLignesParametres(QWidget* parent, const QString& titre, const QString& invite,
                                       const QStringList& lignes)
    : TfPetitDialogue(parent, QStringLiteral("fLignesParametres"), titre) {
    SetContexteAide(kContexteAide);
    lInvite = etiquetteInvite(this, invite);
    mmLignes = zoneLignes(this, QStringLiteral("mmLignes"), lignes);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(mmLignes, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Fermer"), QStringLiteral("bFermer"), QString(),
                               QStringLiteral("bCancel")));
    // Escape closes it as "&Fermer" does; there is nothing to cancel.
    bCancel->hide();
    // Started large enough to show long lines of settings.
    resize(780, 460);
}

TfApercuImport::TfApercuImport(QWidget* parent, const QString& invite,
                               const TImportParametres& apercu, TApercu recalculer)
    : TfPetitDialogue(parent, QStringLiteral("fApercuImport"),
                      QStringLiteral("Importer des paramètres")),
      m_recalculer(std::move(recalculer)) {
    SetContexteAide(kContexteAide);
    lInvite = etiquetteInvite(this, invite);
    // Created empty; montrer fills it below once the buttons exist, since it also enables bOk.
    mmApercu = zoneLignes(this, QStringLiteral("mmApercu"), {});
    cbSupprimerAbsents = new QCheckBox(QStringLiteral("Supprimer ce que le fichier n'a pas"), this);
    cbSupprimerAbsents->setObjectName(QStringLiteral("cbSupprimerAbsents"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(mmApercu, 1);
    l->addWidget(cbSupprimerAbsents);
    l->addLayout(RangeeBoutons(QStringLiteral("Importer"), QStringLiteral("bImporter"),
                               QStringLiteral("Annuler"), QStringLiteral("bAnnuler")));
    // "Annuler" is the default: Entrée never imports by mistake.
    bOk->setDefault(false);
    // Besides bOk losing default status, autoDefault is turned off too, or bOk would become the
    // default again whenever it has the focus.
    bOk->setAutoDefault(false);
    bCancel->setDefault(true);
    // Connected before the first montrer; the checkbox is not changed before the dialog is shown,
    // so this fires only on user toggles or on the revert in recalculer.
    connect(cbSupprimerAbsents, &QCheckBox::toggled, this, &TfApercuImport::recalculer);
    montrer(apercu);
    resize(780, 500);
}

bool TfApercuImport::SupprimerAbsents() const {
    return cbSupprimerAbsents->isChecked();
}

void TfApercuImport::showEvent(QShowEvent* evenement) {
    TfPetitDialogue::showEvent(evenement);
    // Annuler gets the focus each time the dialog appears, adding to its default status.
    bCancel->setFocus();
}

void TfApercuImport::montrer(const TImportParametres& apercu) {
    mmApercu->setPlainText(apercu.lignes.join(QLatin1Char('\n')));
    // A preview with no change disables Importer: 0 additions, 0 modifications and 0 deletions
    // give 0, so there is nothing to import.
    bOk->setEnabled(apercu.ajouts + apercu.modifications + apercu.suppressions > 0);
}

// The early return skips the revert when the new preview is shown. EDejaSignalee is swallowed
// because it has already been shown, and any other EErreur is reported here.
void TfApercuImport::recalculer(bool supprimerAbsents) {
    try {
        montrer(m_recalculer(supprimerAbsents));
        return;
    } catch (const EDejaSignalee&) {
    } catch (const EErreur& e) {
        MessageApp(this, e.message(), TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
    }
    // After a failure the box goes back to its previous state, so it matches the preview still on
    // screen; blocking signals stops that change from calling recalculer again.
    const QSignalBlocker bloque(cbSupprimerAbsents);
    cbSupprimerAbsents->setChecked(!supprimerAbsents);
}

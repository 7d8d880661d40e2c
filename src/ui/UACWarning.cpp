/*
 * A modal warning that deletes itself. The constructor replaces the base class's window flags to
 * remove the close cross and shows a fixed read-only text above "&Continuer" and "&Annuler".
 * Demander creates it on the heap and runs it. Delete-on-close frees it once it closes, so the
 * caller keeps only the boolean answer.
 */
#include "ui/UACWarning.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfUACWarning::TfUACWarning(QWidget* proprietaire)
    : TfPetitDialogue(proprietaire, QStringLiteral("fUACWarning"), QStringLiteral("Autorisation")) {
    // No border icons at all, not even the close cross.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Frees the dialog once it is closed, so no pointer to it may be used after exec.
    setAttribute(Qt::WA_DeleteOnClose);

    mmInfo = new QPlainTextEdit(Texte(), this);
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    mmInfo->setFrameShape(QFrame::NoFrame);
    mmInfo->setMinimumSize(520, 110);

    auto* l = new QVBoxLayout(this);
    l->addWidget(mmInfo, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Continuer"), QStringLiteral("bContinuer"),
                               QStringLiteral("&Annuler"), QStringLiteral("bAnnuler")));
    // These are other names for the base class's two buttons, not new buttons.
    bContinuer = bOk;
    bAnnuler = bCancel;
}

QString TfUACWarning::Texte() {
    // The lines are joined with newlines. The first two strings form one sentence split across two
    // lines, and the empty string gives a blank line.
    return QStringList{
        QStringLiteral("Pour pouvoir modifier ces paramètres, Vurizev doit être relancé avec "
                       "des droits plus "),
        QStringLiteral("élevés."),
        QStringLiteral("Windows va vous demander de confirmer votre accord."),
        QString(),
        QStringLiteral("TavAdmin sera alors relancé et vous pourrez accéder à ces modules."),
    }
        .join(QLatin1Char('\n'));
}

bool TfUACWarning::Demander(QWidget* proprietaire) {
    // A dialog with an owner is centred on it; exec() frees it (delete on close).
    auto* d = new TfUACWarning(proprietaire);
    // Escape rejects the dialog, so it answers false just as "&Annuler" does.
    return d->exec() == QDialog::Accepted;
}

/*
 * Builds a modal authorisation dialog: a frameless, read-only text saying the program must be
 * restarted with higher rights, above a row of Continuer and Annuler buttons wired to accept and
 * reject. Demander creates one on the heap, runs it and returns true only when it was accepted.
 */
#include "app/UACWarning.h"

#include "app/Boutons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfUACWarning::TfUACWarning(QWidget* proprietaire)
    : QDialog(proprietaire, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fUACWarning"));
    setWindowTitle(QStringLiteral("Autorisation"));
    setAttribute(Qt::WA_DeleteOnClose);

    mmInfo = new QPlainTextEdit(Texte(), this);
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    mmInfo->setFrameShape(QFrame::NoFrame);
    mmInfo->setMinimumSize(520, 110);

    auto* boutons =
        RangeeBoutons(this, bContinuer, QStringLiteral("&Continuer"), QStringLiteral("bContinuer"),
                      bAnnuler, QStringLiteral("&Annuler"), QStringLiteral("bAnnuler"));
    connect(bContinuer, &QPushButton::clicked, this, &QDialog::accept);
    connect(bAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(mmInfo, 1);
    l->addLayout(boutons);
}

QString TfUACWarning::Texte() {
    // The lines are joined with newlines; the empty QString between them makes a blank line.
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
    return d->exec() == QDialog::Accepted;
}

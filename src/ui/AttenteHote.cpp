/*
 * A waiting window for helper calls. commencer builds a modal busy dialog but only starts a
 * single-shot timer whose timeout shows it. terminer stops the timer and disposes of the dialog,
 * so a wait shorter than the delay shows nothing.
 */
#include "ui/AttenteHote.h"

#include <QApplication>
#include <QProgressDialog>

#include <limits>

TAttenteHoteFenetre::TAttenteHoteFenetre(int delaiAffichageMs)
    : m_delaiAffichageMs(delaiAffichageMs) {
    m_affichage.setSingleShot(true);
    QObject::connect(&m_affichage, &QTimer::timeout, [this] {
        // Checked because terminer may already have released the dialog.
        if (m_dialogue)
            m_dialogue->show();
    });
}

TAttenteHoteFenetre::~TAttenteHoteFenetre() = default;

void TAttenteHoteFenetre::commencer(const QString& libelle, std::function<void()> annuler) {
    // A second commencer during an open wait is ignored and keeps the first label and cancel
    // action.
    if (m_dialogue)
        return;
    // A range of 0 to 0 makes the dialog a busy indicator without a percentage.
    m_dialogue = std::make_unique<QProgressDialog>(libelle, QStringLiteral("Annuler"), 0, 0,
                                                   QApplication::activeWindow());
    m_dialogue->setObjectName(QStringLiteral("dlgAttenteHote"));
    m_dialogue->setWindowTitle(QStringLiteral("Veuillez patienter"));
    m_dialogue->setWindowModality(Qt::ApplicationModal);
    // Neither closes nor resets by itself, so the dialog stays until terminer.
    m_dialogue->setAutoClose(false);
    m_dialogue->setAutoReset(false);
    // Shown by our own timer only.
    m_dialogue->setMinimumDuration(std::numeric_limits<int>::max());
    // The dialog is the context, so the cancel action is disconnected when the dialog is deleted.
    QObject::connect(m_dialogue.get(), &QProgressDialog::canceled, m_dialogue.get(),
                     std::move(annuler));
    m_affichage.start(m_delaiAffichageMs);
}

bool TAttenteHoteFenetre::saisieOuverte() const {
    return m_dialogue && m_dialogue->isVisible();
}

void TAttenteHoteFenetre::terminer() {
    m_affichage.stop();
    if (!m_dialogue)
        return;
    m_dialogue->hide();
    // The end may come from the dialog's own "Annuler": it goes once that signal is over.
    m_dialogue.release()->deleteLater();
}

#pragma once

#include "settings/CParametresCabinet.h"
#include "ui/PetitDialogue.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

// The lines of a settings comparison or import, read-only, in a fixed-width font, with one
// button, "&Fermer".
class TfLignesParametres : public TfPetitDialogue {
    Q_OBJECT
public:
    TfLignesParametres(QWidget* parent, const QString& titre, const QString& invite,
                       const QStringList& lignes);

    QLabel* lInvite;
    QPlainTextEdit* mmLignes;
};

// The preview of a settings import: what it would change, whether the rows the file lacks go,
// and "Importer" / "Annuler" ("Annuler" by default; "Importer" only when there is something to
// import). Nothing is written here: the caller imports once the dialog is accepted.
class TfApercuImport : public TfPetitDialogue {
    Q_OBJECT
public:
    // The preview for the state of the box; raises EErreur when it cannot be made.
    using TApercu = std::function<TImportParametres(bool supprimerAbsents)>;

    TfApercuImport(QWidget* parent, const QString& invite, const TImportParametres& apercu,
                   TApercu recalculer);

    bool SupprimerAbsents() const;

    QLabel* lInvite;
    QPlainTextEdit* mmApercu;
    QCheckBox* cbSupprimerAbsents;

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void montrer(const TImportParametres& apercu);
    // The box was ticked or unticked: the preview of its new state, or, when that cannot be
    // made, the error and the box back as it was.
    void recalculer(bool supprimerAbsents);

    TApercu m_recalculer;
};

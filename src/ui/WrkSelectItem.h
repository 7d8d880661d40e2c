#pragma once

#include "ui/PetitDialogue.h"

class QListWidget;
class QPlainTextEdit;
class QTreeWidget;

// The choice dialog: a prompt, a one-column list ("libellé") and "&Ok" / "&Annuler".
// The caller sets the caption and the prompt, adds the items, runs it and reads the result.
class TfWrkSelectItem : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfWrkSelectItem(QWidget* parent = nullptr);

    void AjouterElement(const QString& libelle);
    // The selected row of lvList, -1 when none.
    int IndexSelectionne() const;

    QPlainTextEdit* memoLaius;
    QTreeWidget* lvList;
    QListWidget* ListBox;

protected:
    bool Accepter() override;
    void showEvent(QShowEvent* evenement) override;

private:
    void construire();
};

#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The choice dialog: a prompt, a one-column list ("libellé") and "&Ok" / "&Annuler".
// The caller sets the caption and the prompt, adds the items, runs it and reads the result.
class TfWrkSelectItem : public QDialog {
    Q_OBJECT
public:
    explicit TfWrkSelectItem(QWidget* parent = nullptr);

    void AjouterElement(const QString& libelle);
    // 1 once "&Ok" was accepted, else 2.
    int Resultat() const { return m_resultat; }
    // The selected row of lvList, -1 when none.
    int IndexSelectionne() const;

    QPlainTextEdit* memoLaius;
    QTreeWidget* lvList;
    QListWidget* ListBox;
    QPushButton* bOk;
    QPushButton* bCancel;

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void construire();
    void valider();

    int m_resultat = 2;
};

#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// The doctors a user works for: every doctor who is not a replacement doctor, the ones of the
// logged-in user's "LISTE_RESPONSABLES" selected. "&Ok" saves the selection into that option.
class TfSelResponsable : public QDialog {
    Q_OBJECT
public:
    explicit TfSelResponsable(QWidget* parent = nullptr);

    // Hides "&Annuler": the dialog then closes only once doctors are selected.
    void SansAnnuler();

    QLabel* lInvite;
    QListWidget* lbMedecins;
    QPushButton* bOk;
    QPushButton* bCancel;

    void bOkClick();
    void bCancelClick();

public Q_SLOTS:
    void reject() override;

private:
    void construire();
    void remplir();
    QString codesSelectionnes() const;
    void enregistrer(const QString& codes);

    bool m_avecAnnuler = true;
};

#pragma once

#include "ui/OptGenericForm.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TContexte;

// "Maintenance": reserved to the support service. The tab "Général" asks the unlock code; the
// tab "Maintenance Firebird", shown once unlocked, repairs the key generators. The supervisor
// (who opened the page) may also remove the history of changes older than some years. Nothing
// to apply.
class TfOptMaintenance : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptMaintenance(TContexte& contexte, QWidget* proprietaire);

    void Valider() override {}

    QTabWidget* pcMaintenance;
    QWidget* tsGeneral;
    QWidget* tsFirebird;
    QLineEdit* eCode;
    QPushButton* bNext01;
    QPushButton* bCorrectGenerator;
    QProgressBar* pbGenerateurs;
    QGroupBox* gbHistorique;
    QSpinBox* seAnsHistorique;
    QPushButton* bPurgerHistorique;

    // The maintenance tab is shown.
    bool Debloquee() const;

    void bNext01Click();
    void bCorrectGeneratorClick();
    // Asks how many rows go, then removes the history older than the years chosen.
    void bPurgerHistoriqueClick();

protected:
    void FormShow() override;

private:
    TContexte& m_contexte;
};

#pragma once

#include "ui/OptGenericForm.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TContexte;

// "Maintenance": reserved to the support service. The tab "Général" asks the unlock code; the
// tab "Maintenance Firebird", shown once unlocked, repairs the key generators. Nothing to apply.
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

    // The maintenance tab is shown.
    bool Debloquee() const;

    void bNext01Click();
    void bCorrectGeneratorClick();

protected:
    void FormShow() override;

private:
    TContexte& m_contexte;
};

#pragma once

#include "gateways/TavDMPHelper.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TContexte;

// "DMP - Configuration": a practitioner's shared-record configuration, filled by hand or from
// the health-professional card, with the access test and the download of the patients' document
// template.
class TFConfigDMP : public QDialog {
    Q_OBJECT
public:
    explicit TFConfigDMP(TContexte& ctx, QWidget* parent = nullptr);
    ~TFConfigDMP() override;

    void ChargerConfiguration(const QString& texte);
    QString TexteConfiguration() const;

    // Fixed test identifier of the national test environment, used by "Tester".
    static const QString kIdentifiantTest;

    TavDMPHelper& Helper() { return *m_helper; }
    const TCCodeList& Secteurs() const { return m_secteurs; }

private:
    void Construire();
    void ChargerListes();
    void Remplir(QComboBox* liste, const TCCodeList& codes);
    TCCodeListItem Choisi(const QComboBox* liste, const TCCodeList& codes) const;
    void Choisir(QComboBox* liste, const QString& code);
    TConfigurationDMP Champs() const;
    QString DossierModele() const;

    void BtTestClick();
    void BtGetTemplatePDFClick();
    void btnCPSClick();
    void BtSaveClick();
    void LireCarte(const QByteArray& code);
    void SelectionnerSituation();
    void FermerSituation();
    void FinAppel(TavDMPHelper& h);
    bool Verifier(QComboBox* liste, const QString& message);
    void resizeEvent(QResizeEvent* e) override;

    TContexte& m_ctx;
    TCCodeList m_secteurs, m_pratiques, m_profils, m_profilsDetailles, m_carteSecteurs,
        m_carteSpecialites;
    std::unique_ptr<TavDMPHelper> m_helper;
    TDescriptionModele m_modeleLocal, m_modeleDistant;
    QString m_carte; // the card tool's result, as INI text

    QLineEdit *m_structIdNat, *m_structName, *m_nom, *m_prenom, *m_psIdNat, *m_prefixe;
    QComboBox *m_secteur, *m_pratique, *m_profil, *m_profilDetaille;
    QPushButton *m_cps, *m_tester, *m_modele, *m_enregistrer, *m_annuler;
    QFrame* m_panneau;
    QLabel* m_lecture;
    QListWidget* m_situations;
    QPushButton *m_selectionner, *m_fermer;
};

// Runs the dialog on the configuration text; true when "Enregistrer" was pressed (the text is
// then replaced by the dialog's).
bool EditerConfigurationDMP(QWidget* parent, TContexte& ctx, QString& texteConfiguration);

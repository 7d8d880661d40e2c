#pragma once

#include "gateways/ChPrim.h"
#include "ui/OptPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

// "Paramètre hPrim": how the laboratory-results module finds a record, titles the consultation
// of a result and archives it. The question lists are filled right after the page shows.
class TfOpthPrim : public TfOptPage<TCParametresHPrim> {
    Q_OBJECT
public:
    TfOpthPrim(TContexte& contexte, QWidget* proprietaire);

    void Valider() override;

    QCheckBox* chkQPrenom;
    QComboBox* cbQPrenom;
    QCheckBox* chkQNom;
    QComboBox* cbQNom;
    QCheckBox* chkQDate;
    QComboBox* cbQDate;
    QLineEdit* zChaineTitre;
    QPushButton* bIns1;
    QPushButton* bIns2;
    QPushButton* bIns3;
    QPushButton* bIns4;
    QSpinBox* zAgeMin;
    QRadioButton* rdCollateraux;
    QRadioButton* rdQuestionDate;
    QCheckBox* chkArcBase;
    QLabel* pnlAttente;
    QTimer* TimerLoad;

    // The question lists are filled (the timer has run).
    bool ListesChargees() const { return m_listesChargees; }

protected:
    std::unique_ptr<TCParametresHPrim> CreerDonnees() override;
    void FormShow() override;
    void Afficher() override;
    void Recueillir() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QWidget* creerRecherche();
    QWidget* creerAutre();
    QWidget* creerRechercheAuto();
    QWidget* creerArchivage();

    void TimerLoadTimer();
    void chkQPrenomClick();
    void cbQPrenomSelect();
    void bIns1Click(QPushButton* bouton);
    void zAgeMinChange();

    void chargerListes();
    void majListes();
    static int codeChoisi(const QCheckBox* case_, const QComboBox* liste, int stocke, bool lues);

    bool m_listesChargees = false;
    bool m_questionsLues = false;
};

#include "patients/OptMaintenance.h"

#include "contexte/Contexte.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "patients/CLectureHistorique.h"
#include "patients/CMaintenance.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfOptMaintenance::TfOptMaintenance(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptMaintenance"));
    setWindowTitle(QStringLiteral("Maintenance"));
    pcMaintenance = new QTabWidget(Contenu());
    pcMaintenance->setObjectName(QStringLiteral("pcMaintenance"));

    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* avertissement =
        new QLabel(QStringLiteral("La maintenance ne doit être utilisée qu'à la demande du service "
                                  "d'assistance."),
                   tsGeneral);
    avertissement->setWordWrap(true);
    eCode = new QLineEdit(tsGeneral);
    eCode->setObjectName(QStringLiteral("eCode"));
    eCode->setEchoMode(QLineEdit::Password);
    eCode->setMaximumWidth(120);
    auto* etiquette = new QLabel(QStringLiteral("Code déblocage : "), tsGeneral);
    etiquette->setBuddy(eCode);
    bNext01 = new QPushButton(QStringLiteral("Suivant >>"), tsGeneral);
    bNext01->setObjectName(QStringLiteral("bNext01"));
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(etiquette);
    ligne->addWidget(eCode);
    ligne->addWidget(bNext01);
    ligne->addStretch(1);
    gbHistorique = new QGroupBox(QStringLiteral("Historique des modifications"), tsGeneral);
    gbHistorique->setObjectName(QStringLiteral("gbHistorique"));
    seAnsHistorique = new QSpinBox(gbHistorique);
    seAnsHistorique->setObjectName(QStringLiteral("seAnsHistorique"));
    seAnsHistorique->setRange(1, 50);
    seAnsHistorique->setValue(5);
    seAnsHistorique->setSuffix(QStringLiteral(" ans"));
    auto* ansEtiquette =
        new QLabel(QStringLiteral("Effacer l'historique de plus de "), gbHistorique);
    ansEtiquette->setBuddy(seAnsHistorique);
    bPurgerHistorique = new QPushButton(QStringLiteral("Effacer…"), gbHistorique);
    bPurgerHistorique->setObjectName(QStringLiteral("bPurgerHistorique"));
    auto* lh = new QHBoxLayout(gbHistorique);
    lh->addWidget(ansEtiquette);
    lh->addWidget(seAnsHistorique);
    lh->addWidget(bPurgerHistorique);
    lh->addStretch(1);

    auto* lg = new QVBoxLayout(tsGeneral);
    lg->addWidget(avertissement);
    lg->addSpacing(12);
    lg->addLayout(ligne);
    lg->addSpacing(12);
    lg->addWidget(gbHistorique);
    lg->addStretch(1);

    tsFirebird = new QWidget;
    tsFirebird->setObjectName(QStringLiteral("tsFirebird"));
    auto* libelle = new QLabel(QStringLiteral("Corriger les générateurs de clés primaires "
                                              "............................................."),
                               tsFirebird);
    bCorrectGenerator = new QPushButton(QStringLiteral("Go"), tsFirebird);
    bCorrectGenerator->setObjectName(QStringLiteral("bCorrectGenerator"));
    pbGenerateurs = new QProgressBar(tsFirebird);
    pbGenerateurs->setObjectName(QStringLiteral("pbGenerateurs"));
    pbGenerateurs->setValue(0);
    auto* lf1 = new QHBoxLayout;
    lf1->addWidget(libelle);
    lf1->addWidget(bCorrectGenerator);
    lf1->addStretch(1);
    auto* lf = new QVBoxLayout(tsFirebird);
    lf->addLayout(lf1);
    lf->addWidget(pbGenerateurs);
    lf->addStretch(1);

    pcMaintenance->addTab(tsGeneral, QStringLiteral("Général"));
    pcMaintenance->addTab(tsFirebird, QStringLiteral("Maintenance Firebird"));
    pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsFirebird), false);
    auto* l = new QVBoxLayout(Contenu());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcMaintenance);

    connect(bNext01, &QPushButton::clicked, this, &TfOptMaintenance::bNext01Click);
    connect(eCode, &QLineEdit::returnPressed, this, &TfOptMaintenance::bNext01Click);
    connect(bCorrectGenerator, &QPushButton::clicked, this,
            &TfOptMaintenance::bCorrectGeneratorClick);
    connect(bPurgerHistorique, &QPushButton::clicked, this,
            &TfOptMaintenance::bPurgerHistoriqueClick);
}

void TfOptMaintenance::FormShow() {
    TfOptGenericForm::FormShow();
    if (!Debloquee())
        eCode->setFocus();
}

bool TfOptMaintenance::Debloquee() const {
    return pcMaintenance->isTabVisible(pcMaintenance->indexOf(tsFirebird));
}

void TfOptMaintenance::bNext01Click() {
    try {
        if (!Maintenance::CodeDeblocageValide(m_contexte.LocaleOption(), eCode->text()))
            return;
        eCode->clear();
        pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsFirebird), true);
        pcMaintenance->setCurrentWidget(tsFirebird);
        pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsGeneral), false);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bNext01Click"));
    }
}

void TfOptMaintenance::bCorrectGeneratorClick() {
    pbGenerateurs->setValue(0);
    try {
        Maintenance::CorrigerGenerateurs(m_contexte.Connexion(), this, [this](int fait, int total) {
            pbGenerateurs->setMaximum(total);
            pbGenerateurs->setValue(fait);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bCorrectGeneratorClick"));
    }
}

void TfOptMaintenance::bPurgerHistoriqueClick() {
    try {
        TCLectureHistorique historique(m_contexte.Connexion());
        if (!historique.Disponible()) {
            MessageApp(this,
                       QStringLiteral("L'historique des modifications n'existe pas dans la base "
                                      "du cabinet : il n'y a rien à effacer."),
                       TitreApp, MsgFlag::Ok | MsgFlag::Information);
            return;
        }
        const QDate limite = QDate::currentDate().addYears(-seAnsHistorique->value());
        const QString jour = limite.toString(QStringLiteral("dd/MM/yyyy"));
        const int nombre = historique.CompterAvant(limite);
        if (nombre == 0) {
            MessageApp(this,
                       QStringLiteral("L'historique ne contient aucune modification antérieure "
                                      "au ") +
                           jour + QStringLiteral(" : il n'y a rien à effacer."),
                       TitreApp, MsgFlag::Ok | MsgFlag::Information);
            return;
        }
        const QString question =
            nombre > 1
                ? QStringLiteral("Effacer de l'historique les %1 modifications antérieures au %2 "
                                 "?\r\nElles ne pourront plus être consultées ; cet effacement "
                                 "sera lui-même noté dans l'historique.")
                      .arg(nombre)
                      .arg(jour)
                : QStringLiteral("Effacer de l'historique la modification antérieure au %1 "
                                 "?\r\nElle ne pourra plus être consultée ; cet effacement "
                                 "sera lui-même noté dans l'historique.")
                      .arg(jour);
        if (MessageApp(this, question, TitreApp,
                       MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2) != MsgResultat::Oui)
            return;
        const int effacees = historique.PurgerAvant(limite);
        MessageApp(this,
                   QStringLiteral("%1 modification%2 de l'historique effacée%2.")
                       .arg(effacees)
                       .arg(effacees > 1 ? QStringLiteral("s") : QString()),
                   TitreApp, MsgFlag::Ok | MsgFlag::Information);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bPurgerHistoriqueClick"));
    }
}

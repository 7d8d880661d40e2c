#pragma once

#include "settings/CEtape.h"
#include "ui/OptPage.h"

class QLabel;
class QPushButton;
class QSlider;
class QTreeWidget;

// "Déroulement Consultation": the user's consultation steps and the number of headings shown
// open in the consultation, synthesis and prescription trees.
class TfOptConsultation : public TfOptPage<TCDeroulementConsultation> {
    Q_OBJECT
public:
    TfOptConsultation(TContexte& contexte, QWidget* proprietaire);

    QTreeWidget* lvEtapes;
    QPushButton* bAjouter;
    QPushButton* bSupprimer;
    QPushButton* bMonter;
    QPushButton* bDescendre;
    QSlider* tbConsultation;
    QSlider* tbSynthese;
    QSlider* tbOrdonnance;

protected:
    std::unique_ptr<TCDeroulementConsultation> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;

private:
    void bAjouterClick();
    void bSupprimerClick();
    void deplacer(int sens);
    void ajouterLigne(int type);
    bool contient(int type) const;
    QSlider* curseur(const QString& nom, QLabel*& valeur);
};

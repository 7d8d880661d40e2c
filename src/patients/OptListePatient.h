#pragma once

#include "patients/CFiltreCustom.h"
#include "patients/CParListe.h"
#include "ui/OptPage.h"

#include <QList>
#include <QPair>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Paramétrage Liste Patient": the practice's patient list models, their columns or their
// multi-patient form, and the filter each one switches on. The selected model's choices are
// taken into it when another model is selected, and before saving.
class TfOptListePatient : public TfOptPage<TCParListes> {
    Q_OBJECT
public:
    TfOptListePatient(TContexte& contexte, QWidget* proprietaire);

    void Valider() override;

    QTreeWidget* lvModele;
    QPushButton* bModeleMonter;
    QPushButton* bModeleDescendre;
    QPushButton* bNewListe;
    QPushButton* bModeleSupprimer;
    QComboBox* cbFiltre;
    QStackedWidget* pcDetails;
    QWidget* tsVide;
    QWidget* tsColonnes;
    QWidget* tsFormulaire;
    QTreeWidget* lvDetails;
    QPushButton* bDetailMonter;
    QPushButton* bDetailDescendre;
    QPushButton* bTrier;
    QPushButton* bEnlever;
    QTreeWidget* tvChamp;
    QPushButton* bAjouter;
    QComboBox* cbCartouche;
    QComboBox* cbTri;

    void bNewListeClick();
    void bModeleSupprimerClick();
    void bAjouterClick();
    void bTrierClick();
    void bEnleverClick();

    // The model whose details are shown, null when none is.
    TCParListe* ModeleCourant() const { return m_courant; }
    const TCFiltres& Filtres() const { return m_filtres; }

protected:
    bool Charger(TCParListes& donnees) override;
    void Afficher() override;
    void Recueillir() override;

private:
    void construire();
    QWidget* construirePageColonnes();
    QWidget* construirePageFormulaire();
    void remplirCatalogue();
    QTreeWidgetItem* ligneModele(TCParListe& modele);
    QTreeWidgetItem* ligneColonne(TCParListeColonne& colonne);
    TCParListe* modeleDe(const QTreeWidgetItem* ligne) const;
    TCParListeColonne* colonneDe(const QTreeWidgetItem* ligne) const;
    TCParListeColonne* colonneSelectionnee();
    void changementModele(QTreeWidgetItem* courant);
    void selectionner(TCParListe* modele);
    void quitter(TCParListe& modele);
    void quitterFormulaire(TCParListe& modele);
    void montrerFormulaire(TCParListe& modele);
    void libelleEdite(QTreeWidgetItem* ligne, int colonne, bool deModele);
    void deplacer(QTreeWidget* liste, bool monter);
    void choixModifie();
    bool champDemande(QString& nom, QString& libelle);

    TCFiltres m_filtres;
    QList<QPair<int, QString>> m_formulaires;
    QList<TChampListe> m_champs;
    // cbTri's fields after its first entry "nom, prénom".
    QList<TChampListe> m_champsTri;
    TCParListe* m_courant = nullptr;
    // Controls filled by the page, not by the user: their signals change nothing.
    bool m_remplissage = false;
};

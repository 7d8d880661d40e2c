#pragma once

#include "references/CReferences.h"
#include "ui/OptGenericForm.h"

#include <QAbstractTableModel>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCVilleItem;
class TCVilles;
class TContexte;

// The towns of the last search as the list shows them: "Code Postaux", "Ville".
class TModeleVilles : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeleVilles(TCVilles& villes, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The list changed as a whole (a search).
    void Reinitialiser(const std::function<void()>& changement);
    void LigneAjoutee();
    void LigneModifiee(int ligne);
    void RetirerLigne(int ligne);
    TCVilleItem* Ville(const QModelIndex& index) const;

private:
    TCVilles& m_villes;
};

// "Tables de Références": seven reference tables edited in memory and written when the page is
// validated (a stored item is never deleted, it is made inactive), and the towns, searched in
// the database and written at once.
class TfOptTablesReferences : public TfOptGenericForm {
    Q_OBJECT
public:
    enum Feuille { Standard, Civilites, Villes };

    TfOptTablesReferences(TContexte& contexte, QWidget* proprietaire);
    ~TfOptTablesReferences() override;

    void Valider() override;

    // The items of the table shown.
    const TCReferenceItems& Liste() const { return m_liste; }

    QTabBar* tcTables;
    QStackedWidget* pcFeuilles;
    // Standard sheet.
    QTreeWidget* lvTable;
    // Civilities sheet.
    QTreeWidget* lvCivilite;
    QRadioButton* rbMasculin;
    QRadioButton* rbFeminin;
    QRadioButton* rbInconnu;
    QCheckBox* chkPatients;
    QCheckBox* chkCorrespondants;
    // Towns sheet.
    QLineEdit* zCP;
    QLineEdit* zVille;
    QPushButton* bChercher;
    QTreeView* lvVille;
    QLabel* lLimite;
    QPushButton* bAjouterVille;
    QPushButton* bModifierVille;
    QPushButton* bSupprimerVille;

protected:
    void FormShow() override;
    void bExAppliquerClick() override;

private:
    QWidget* construireStandard();
    QWidget* construireCivilites();
    QWidget* construireVilles();
    QWidget* boutonsListe(QTreeWidget* liste, const QString& suffixe);
    void changerOnglet(int onglet);
    void charger();
    QTreeWidget* listeCourante() const;
    Feuille feuille() const;
    void remplirLigne(QTreeWidgetItem* ligne, TCReferenceItem& item);
    TCReferenceItem* itemDe(const QTreeWidgetItem* ligne) const;

    void ajouter();
    void supprimer();
    void deplacer(bool monter);
    void basculerEtat(QTreeWidgetItem* ligne);
    void libelleEdite(QTreeWidgetItem* ligne, int colonne);
    // Why the label cannot be taken (empty, too long); empty when it can.
    QString refusLibelle(const QString& libelle) const;
    // False when the label is another item's and the user does not keep it.
    bool doublonAccepte(const QString& libelle, const TCReferenceItem* item);
    void civiliteSelectionnee();
    void sexeChoisi();
    void typeChoisi();
    bool sauverListe();

    void chercherVilles();
    void ajouterVille();
    void modifierVille();
    void supprimerVille();
    TCVilleItem* villeSelectionnee() const;

    TContexte& m_contexte;
    TCReferences m_references;
    TCReferenceItems m_liste;
    int m_etat = TCReferences::NonCharge;
    int m_onglet = -1;
    bool m_remplissage = false;
    std::unique_ptr<TCVilles> m_villes;
    TModeleVilles* m_modeleVilles;
};

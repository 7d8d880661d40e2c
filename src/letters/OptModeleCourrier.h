#pragma once

#include "letters/CCourrier.h"
#include "ui/OptPage.h"

#include <QAbstractTableModel>
#include <QIcon>

class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;
class TCGroupes;

// The rows of the templates list: the texts of the four columns, built once per fill.
class TModeleListeModeles : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { Descriptif, Nom, Type, Proprietaire, NombreColonnes };
    struct Ligne {
        TCModeleCourrier* modele = nullptr;
        QString textes[NombreColonnes];
    };

    using QAbstractTableModel::QAbstractTableModel;

    void Definir(std::vector<Ligne> lignes, int colonneTri);
    void Retirer(int ligne);
    TCModeleCourrier* Modele(int ligne) const;
    int LigneDe(const TCModeleCourrier* modele) const;
    QString Texte(int ligne, int colonne) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The picture of the "Type" column: the practice network for a public template, a lock for
    // a private one, people for a group's.
    static QString FichierIconeType(TCModeleCourrier::Genre genre);

private:
    std::vector<Ligne> m_lignes;
    // One picture of each kind, shared by every row.
    QIcon m_icones[3] = {QIcon(FichierIconeType(TCModeleCourrier::Genre::Public)),
                         QIcon(FichierIconeType(TCModeleCourrier::Genre::Prive)),
                         QIcon(FichierIconeType(TCModeleCourrier::Genre::Groupe))};
};

// "Modèles de Courriers": the practice's letter templates, with their owners, their archived
// versions and their deletion, the template used for receipts and the advanced-RTF option.
class TfOptModeleCourrier : public TfOptPage<TCDefinitionCourriers> {
    Q_OBJECT
public:
    TfOptModeleCourrier(TContexte& contexte, QWidget* proprietaire);
    ~TfOptModeleCourrier() override;

    QTreeView* lvModeles;
    TModeleListeModeles* Liste;
    QProgressBar* pbChargement;
    QPushButton* bEdit;
    QPushButton* bSupprimer;
    QCheckBox* chkRtfAvance;
    QLineEdit* zRctTemplate;
    QToolButton* BtRtcNoTemplate;
    QMenu* mnuModele;
    QAction* MnuRctTemplate;
    QTimer* timerFirstChargement;

    // The sort column: 0 "Descriptif", 1 "Nom", 2 "Type", 3 "Propriétaire".
    int ColonneTri() const { return m_colonneTri; }
    TCDossierModeles Dossier() const;
    TCModeleCourrier* ModeleSelectionne() const;
    void Selectionner(int ligne);

    void timerFirstChargementTimer();
    void lvModelesColumnClick(int colonne);
    void bEditClick();
    void bSupprimerClick();
    void MnuRctTemplateClick();
    void BtRtcNoTemplateClick();

protected:
    std::unique_ptr<TCDefinitionCourriers> CreerDonnees() override;
    void Afficher() override;

private:
    void remplirListe();
    QString nomProprietaire(const TCModeleCourrier& modele);
    void afficherRctTemplate();

    int m_colonneTri = TModeleListeModeles::Proprietaire;
    std::unique_ptr<TCGroupes> m_groupes;
};

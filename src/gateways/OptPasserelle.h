#pragma once

#include "gateways/CPasserelles.h"
#include "ui/OptPage.h"

#include <functional>
#include <memory>

// Forward declarations keep the Qt widget headers and the data item classes out of this header, so
// any source file that calls into these members must include the full definitions itself.
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCGroupes;
class TCInterfaceItem;
class TCMedecins;
class TCNomenclatureItem;
class TCRaccourciItem;
struct TMenuRaccourci;

// The gateways page: the practice's gateways with the nomenclature elements of each one
// ("Passerelles"), and the shortcuts the medical-records application offers ("Raccourcis").
// Everything stays in the page's lists until apply, which writes it all in one unit of work.
// The test panel previews the shortcuts from those lists: it writes nothing.
class TfOptPasserelle : public TfOptPage<TCPasserelles> {
    Q_OBJECT
public:
    TfOptPasserelle(TContexte& contexte, QWidget* proprietaire);
    // The destructor is declared here and defined out of line because std::unique_ptr of the
    // incomplete TCGroupes and TCMedecins can only be destroyed where those types are complete.
    ~TfOptPasserelle() override;

    void Valider() override;

    // The file dialog of the path assistant (a test replaces it); returns the chosen file, empty
    // when cancelled.
    std::function<QString(QWidget*)> choisirProgramme;

protected:
    bool Charger(TCPasserelles& donnees) override;
    void Afficher() override;
    void Recueillir() override;
    void Enregistre() override;
    void bExCloseClick() override;
    void FormClose() override;
    // As a QObject::eventFilter override, it receives events only from objects that called
    // installEventFilter with this page, and returning true stops the event from reaching its
    // target.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    // --- "Passerelles" tab ---
    QWidget* creerOngletPasserelles();
    QWidget* creerDefinition();
    QWidget* creerNomenclatures();
    void lierDefinition();
    void cbSelectInterfaceSelect();
    void bInterfaceNewClick();
    void bInterfaceSupprClick();
    void lvNomenclatureSelectItem(QTreeWidgetItem* courant, QTreeWidgetItem* precedent);
    void bAjouterNomclClick();
    void bSupprimerNomclClick();
    void remplirSelecteur();
    void afficherPasserelle(TCInterfaceItem* item);
    void stockerPasserelle();
    void afficherElement(TCNomenclatureItem* item);
    void stockerElement();
    void remplirElements();
    void majLigneElement(QTreeWidgetItem* ligne, const TCNomenclatureItem& e);
    void majChoixNomenclature(int codePasserelle);
    void viderDetailsElement();
    TCInterfaceItem* passerelleSelectionnee() const;
    void marquerModifie();

    // --- "Raccourcis" tab ---
    QWidget* creerOngletRaccourcis();
    QWidget* creerEditeur();
    QGroupBox* creerGeneral(QWidget* p);
    QHBoxLayout* creerListes(QWidget* p);
    void connecterEditeur();
    QWidget* creerPanneauTest();
    void preparerRaccourcis();
    void remplirMenusUtilisateurs();
    void remplirListeRaccourcis();
    void lstRaccourcisClick();
    void afficherRaccourci(TCRaccourciItem* item);
    void stockerRaccourci();
    void viderEditeur();
    void editeurModifie(bool aussiPage);
    bool changerOrdre();
    void actionRaccourciNewExecute();
    void actionRaccourciDeleteExecute();
    void actionRaccourciTestExecute();
    void BtRaccourciTestCloseClick();
    void BtRaccourciParamClick();
    void BtRaccourciCheminClick();
    void supprimerLigne(QListWidget* liste);
    void ajouterOrdinateur(const QString& nom, bool editer);
    void BtRaccourciComputerAddNetworkClick(bool pourTest);
    void lvRaccourciComputersEdited(QListWidgetItem* ligne);
    void choisirUtilisateurTest(int codeMedecin);
    void TxtRaccourciTestComputerChange();
    void remplirMenuTest(QToolButton* bouton, const TMenuRaccourci& menu);
    QString libelleGroupe(int code) const;
    QString nomUtilisateur(int code) const;
    TCRaccourciItem* raccourciDe(const QListWidgetItem* entree) const;

public:
    // Controls named after their role (objectName = member name).
    QTabWidget* pcPasserelle;
    QComboBox* cbSelectInterface;
    QPushButton* bInterfaceNew;
    QPushButton* bInterfaceSuppr;
    QTabWidget* pcInterface;
    QLineEdit* zInterfaceCode;
    QLineEdit* zInterfaceLibelle;
    QLineEdit* zInterfaceMnemonique;
    QComboBox* cbInterfaceType;
    QCheckBox* chkPasserelleModeIntercatif;
    QPlainTextEdit* memoPasserelleOption;
    QTreeWidget* lvNomenclature;
    QLineEdit* zNomclCode;
    QComboBox* cbNomcl;
    QComboBox* cbNomclNature;
    QLineEdit* zNomclReference;
    QLineEdit* zNomclLibelle;
    QLineEdit* zNomclValeur;
    QPushButton* bAjouterNomcl;
    QPushButton* bSupprimerNomcl;

    QToolBar* tbRaccourcis;
    QAction* actionRaccourciNew;
    QAction* actionRaccourciDelete;
    QAction* actionRaccourciTest;
    QListWidget* lstRaccourcis;
    QWidget* pnlRaccourciEditeur;
    QLineEdit* TxtRaccourciCode;
    QLineEdit* TxtRaccourciLibelle;
    QLineEdit* TxtRaccourciMnemonique;
    QLineEdit* TxtRaccourciOrdre;
    QComboBox* cbRaccourciImage;
    QLineEdit* TxtRaccourciChemin;
    QToolButton* BtRaccourciChemin;
    QPlainTextEdit* TxtRaccourciParams;
    QToolButton* BtRaccourciParam;
    QCheckBox* chkRaccourciWait;
    QCheckBox* chkRaccourciLogin;
    QCheckBox* chkRaccourciListe;
    QCheckBox* chkRaccourciDossier;
    QCheckBox* chkRaccourciReduce;
    QListWidget* lvRaccourciGroups;
    QToolButton* BtRaccourciGroupAdd;
    QToolButton* BtRaccourciGroupDel;
    QListWidget* lvRaccourciUsers;
    QToolButton* BtRaccourciUserAdd;
    QToolButton* BtRaccourciUserDel;
    QListWidget* lvRaccourciComputers;
    QToolButton* BtRaccourciComputerAdd;
    QToolButton* BtRaccourciComputerAddNetwork;
    QToolButton* BtRaccourciComputerDel;
    QGroupBox* pnlRaccourciTest;
    QToolButton* BtRaccourciTestUser;
    QLineEdit* TxtRaccourciTestComputer;
    QToolButton* BtRaccourciComputerTestNetwork;
    QToolButton* BtRaccourciTestClose;
    QToolButton* cbTestLogin;
    QToolButton* cbTestListe;
    QToolButton* cbTestDossier;

private:
    bool m_charge = false;
    bool m_enregistre = false;
    // Raw pointers start at null, so every use must check them first; the members themselves do
    // not make the page own the items.
    TCInterfaceItem* m_passerelle = nullptr;
    TCNomenclatureItem* m_element = nullptr;
    bool m_affichage = false; // the page is writing its controls: no change handler acts

    // The page owns these two objects through unique_ptr, so they are freed together with the page
    // and can be neither copied nor shared.
    std::unique_ptr<TCGroupes> m_groupes;
    std::unique_ptr<TCMedecins> m_medecins;
    // The menu pointers start at null and are not owned through these members; Qt deletes a menu
    // together with its parent when it has one.
    QMenu* m_menuGroupes = nullptr;
    QMenu* m_menuUtilisateurs = nullptr;
    QMenu* m_menuTest = nullptr;
    TCRaccourciItem* m_raccourci = nullptr;
    bool m_editeurModifie = false;
    // It stores an int code of the same type that choisirUtilisateurTest and nomUtilisateur take,
    // and it starts at 0.
    int m_utilisateurTest = 0;
};

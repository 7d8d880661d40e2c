#pragma once

#include "gateways/CAssociationGed.h"
#include "ui/OptPage.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TfAssociationGed;

// "Association fichiers de Ged aux applications": the programs that open the document types,
// the types printed with SalvíoDraw, printed with the system or ignored, the waiting time for a
// file and the folder of automatic integration, for this station.
class TfOptAssociationGed : public TfOptPage<TCAssociationsGed> {
    Q_OBJECT
public:
    TfOptAssociationGed(TContexte& contexte, QWidget* proprietaire);

    QPushButton* bAjouter;
    QPushButton* bModifier;
    QPushButton* BitBtn1;
    QTreeWidget* lv;
    QTreeWidget* lvSalvioDraw;
    QPushButton* bAjouterExtSalvioDraw;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QTreeWidget* lvWindows;
    QPushButton* bAjouterExtWindows;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QTreeWidget* lvIgnore;
    QPushButton* BitBtn2;
    QPushButton* BitBtn5;
    QPushButton* BitBtn8;
    QSpinBox* zTpsAttenteGED;
    QCheckBox* chkGedAuto;
    QLineEdit* zGedAutoPath;
    QPushButton* bGedAutoSelect;
    QCheckBox* chkGedMultiSelect;

    // Runs the association dialog (a test replaces it); returns the dialog's result.
    std::function<int(TfAssociationGed&)> executerDialogue;
    // The folder dialog (a test replaces it): the chosen folder, empty when cancelled.
    std::function<QString(QWidget*, const QString&)> choisirDossier;

    static const QString TexteExtensionDefinie;
    static const QString TitreControleExtensions;

protected:
    std::unique_ptr<TCAssociationsGed> CreerDonnees() override;
    void Afficher() override;
    void Recueillir() override;

private:
    QWidget* creerOuverture();
    QWidget* creerImprimer();
    QWidget* creerIntegration();
    QWidget* creerListeExtensions(const QString& titre, QTreeWidget*& liste, const char* nomListe,
                                  QPushButton*& ajouter, const char* nomAjouter,
                                  QPushButton*& modifier, const char* nomModifier,
                                  QPushButton*& supprimer, const char* nomSupprimer);

    void bAjouterClick();
    void bModifierClick();
    void BitBtn1Click();
    void lvDblClick(QTreeWidget* liste);
    void chkGedAutoClick();
    void bGedAutoSelectClick();

    // The extension lists' add, change and delete.
    void ajouterExtension(QTreeWidget* liste);
    void modifierExtension(QTreeWidget* liste);
    void supprimerExtension(QTreeWidget* liste);
    // The answer of the input box, trimmed, when it may go into a list; empty otherwise (the
    // reason shown).
    QString extensionAcceptee(const QString& reponse, const QString& actuelle);
    // Whether another association row than sauf has this extension (the .ini file's keys are
    // compared without regard to case).
    bool associationExiste(const QString& extension, int sauf) const;
    bool editerAssociation(QString& extension, QString& application);
    void majIntegration();

    static QStringList lignes(const QTreeWidget* liste);
    static void remplir(QTreeWidget* liste, const QStringList& extensions);
};

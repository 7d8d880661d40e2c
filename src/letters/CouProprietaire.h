#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TCDossierModeles;
class TCGroupes;
class TCMedecins;
class TCModeleCourrier;

// "Propriétées avancées du modèle": who owns a template, its option, and the archived
// versions of its file with their restoring.
class TfCouProprietaire : public QDialog {
    Q_OBJECT
public:
    TfCouProprietaire(TCModeleCourrier& modele, TCMedecins& medecins, TCGroupes& groupes,
                      const TCDossierModeles& dossier, QWidget* parent = nullptr);

    QTabWidget* pcProprietaire;
    QWidget* tsPublic;
    QWidget* tsUtilisateur;
    QWidget* tsGroupe;
    QTreeWidget* lvUtilisateurs;
    QTreeWidget* lvGroupes;
    QTabWidget* pcAutres;
    QCheckBox* chkDocumentCommun;
    QTreeWidget* lvArchive;
    QPushButton* BtTemplateView;
    QPushButton* BtTemplateRestore;
    QPushButton* bOk;
    QPushButton* bCancel;

    // The owner chosen: 0 when none of that kind.
    int CodeMedecin() const;
    int CodeGroupe() const;

    void ChargerArchives();
    void bOkClick();
    void BtTemplateViewClick();
    void BtTemplateRestoreClick();
    void lvArchiveSelectItem();

private:
    QWidget* pageProprietaires(QTreeWidget*& liste, const QStringList& colonnes);
    QWidget* pageArchives();
    static int codeChoisi(const QTreeWidget* liste);

    TCModeleCourrier& m_modele;
    const TCDossierModeles& m_dossier;
};

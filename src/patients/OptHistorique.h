#pragma once

#include "patients/CLectureHistorique.h"
#include "ui/OptGenericForm.h"

#include <QAbstractTableModel>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class TContexte;

// The changes of one filter, read a page at a time as the list scrolls down (or on "Plus
// anciens"): the list never holds more than what was asked for.
class THistoriqueModele : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { Date, Utilisateur, Poste, Ecran, Operation, Table, Libelle, NbColonnes };

    THistoriqueModele(TCLectureHistorique& lecture, QObject* parent);

    // Starts again from the newest change of this filter.
    void Charger(const TFiltreHistorique& filtre);
    const TFiltreHistorique& Filtre() const { return m_filtre; }
    const TEntreeHistorique& Entree(int ligne) const { return m_entrees.at(ligne); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    TCLectureHistorique& m_lecture;
    TFiltreHistorique m_filtre;
    QList<TEntreeHistorique> m_entrees;
    bool m_fin = true;
};

// "Historique des modifications": who changed what, when, from which station and screen, newest
// first, with filters, the detail of a change and its export to CSV. It writes nothing.
class TfOptHistorique : public TfOptGenericForm {
    Q_OBJECT
public:
    TfOptHistorique(TContexte& contexte, QWidget* proprietaire);

    void Valider() override {}

    QLabel* lAbsent;
    QGroupBox* gbFiltres;
    QCheckBox* chkDepuis;
    QDateEdit* dDepuis;
    QCheckBox* chkJusqua;
    QDateEdit* dJusqua;
    QComboBox* cbUtilisateur;
    QComboBox* cbEcran;
    QComboBox* cbTable;
    QLineEdit* eTexte;
    QPushButton* bFiltrer;
    QTreeView* lvHistorique;
    QPushButton* bPlusAnciens;
    QPushButton* bExporter;
    QLabel* lInfo;
    QTreeWidget* lvDetail;

    THistoriqueModele& Modele() const { return *m_modele; }
    // The filter the controls show.
    TFiltreHistorique FiltreAffiche() const;

    // The file the export writes; empty when the user cancels. A file dialog by default.
    std::function<QString()> choisirFichierExport;

    void Filtrer();
    void PlusAnciens();
    void Exporter();
    // Shows every column of the change on this row before and after.
    void AfficherDetail(int ligne);

protected:
    void FormShow() override;

private:
    void construire();
    void remplirListes();
    void majEtat();
    QString choisirFichierParDialogue();

    TContexte& m_contexte;
    TCLectureHistorique m_lecture;
    THistoriqueModele* m_modele;
    bool m_charge = false;
    bool m_remplissage = false;
};

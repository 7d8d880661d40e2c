#pragma once

#include "clinical/CAntecedent.h"
#include "ui/OptPage.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QCollatorSortKey>

#include <vector>

class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TccGroupeSelect;

// The items of one list of the page, sorted by label. The items belong to the library; the
// model only points at them. An item dragged from one model is dropped on another through
// Depose; a drop on the model it came from is refused.
class TModeleAntecedents : public QAbstractListModel {
    Q_OBJECT
public:
    static const QString TypeMime;

    explicit TModeleAntecedents(QObject* parent = nullptr);

    void Remplir(std::vector<TCAntecedent*> items);
    // The row it took.
    int Inserer(TCAntecedent* antecedent);
    void Retirer(TCAntecedent* antecedent);
    // Its label changed: shown again at its place.
    int Actualiser(TCAntecedent* antecedent);
    TCAntecedent* Antecedent(const QModelIndex& index) const;
    // Invalid when the item is not in the list (compared by address only).
    QModelIndex Index(const TCAntecedent* antecedent) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // An item of the list source was dropped here.
    void Depose(TModeleAntecedents* source, TCAntecedent* antecedent);

private:
    struct Ligne {
        QCollatorSortKey cle;
        TCAntecedent* antecedent;
    };
    // The source model and the item a drag carries; false for data of another origin.
    bool lire(const QMimeData* data, TModeleAntecedents*& source, TCAntecedent*& antecedent) const;
    Ligne ligne(TCAntecedent* antecedent) const;
    static bool avant(const Ligne& a, const Ligne& b);

    QCollator m_ordre;
    std::vector<Ligne> m_items;
};

// What the page edits: the shared library and the classes of the group shown. Saved in one
// unit: the library first (new items get their codes), then the classes, then the
// assignments.
class TDonneesAntecedent {
public:
    TDonneesAntecedent(TCAntecedents& bibliotheque, int groupeReferent)
        : Bibliotheque(bibliotheque), Classes(bibliotheque.connexion(), groupeReferent) {}

    TCAntecedents& Bibliotheque;
    TCClassesAntecedent Classes;

    // The page loads the group it shows itself.
    bool Charger() { return true; }
    bool Sauver(bool avecTransaction);
};

// "Paramètrage des antécédents": the history classes of a group, the items assigned to each, the
// items of no class ("Divers"), and, once the group selector is unlocked, the management of the
// classes and of the shared library (new, rename, delete, merge of two duplicates).
class TfOptAntecedent : public TfOptPage<TDonneesAntecedent> {
    Q_OBJECT
public:
    static constexpr int LongueurClasse = 50;
    static constexpr int LongueurAntecedent = 255;

    TfOptAntecedent(TContexte& contexte, QWidget* proprietaire);

    TccGroupeSelect* cGroupeSelect;
    QListWidget* lstClasses;
    QListView* lstAssocies;
    QListView* lstDivers;
    QPushButton* bAssign;
    QPushButton* bUnAssign;
    QLabel* lblCodeLeft;
    QLabel* lblCodeRight;
    QLabel* labelProgres;
    QGroupBox* gbClasses;
    QGroupBox* gbAntecedents;
    QPushButton* bClasseNouvelle;
    QPushButton* bClasseRenommer;
    QPushButton* bClasseSupprimer;
    QPushButton* bAtcdNouveau;
    QPushButton* bAtcdRenommer;
    QPushButton* bAtcdSupprimer;
    QPushButton* bAtcdFusionner;
    TModeleAntecedents* modeleAssocies;
    TModeleAntecedents* modeleDivers;

protected:
    std::unique_ptr<TDonneesAntecedent> CreerDonnees() override;
    bool Charger(TDonneesAntecedent& donnees) override;
    void Enregistre() override;

private:
    void construire();
    QWidget* construireGestion();
    void connecter();
    TCAntecedents& bibliotheque() const;
    void chargerBibliotheque();
    void chargerPage();
    QString texteGroupeReferent() const;
    bool groupeSansClasse();
    void proposerCopie();
    void copier();
    void remplirClasses();
    void remplirListes();
    void afficherAssocies();
    TCClassesAntecedent& classes() { return Donnees().Classes; }
    TCClasseAntecedent* classeChoisie();
    TCAntecedent* choisi(QListView* liste) const;
    void selectionner(QListView* liste, TCAntecedent* antecedent);
    void montrerCode(QListView* liste);
    QString refusLibelle(const QString& libelle, int longueur, const QString& quoi) const;

    void groupeChoisi();
    void deverrouille();
    void assigner();
    void desassigner();
    void depose(TModeleAntecedents* cible, TModeleAntecedents* source, TCAntecedent* antecedent);
    void atcdNouveau();
    void atcdRenommer();
    void atcdSupprimer();
    void atcdFusionner();
    void classeNouvelle();
    void classeRenommer();
    void classeEditee(QListWidgetItem* ligne);
    void classeSupprimer();

    bool m_initialise = false;
};

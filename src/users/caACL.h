#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCAclItem;
class TCAclMedecin;
class TCMedecin;
class TCMedecins;

// Edits an access list with two lists: on the left the users the list authorises, on the
// right the users that can be added. The moves change the list in memory only.
class TccACL : public QWidget {
    Q_OBJECT
public:
    TccACL(TCMedecins& medecins, QWidget* parent = nullptr);

    // Binds the frame to the list (not owned), forgets OnChange, fills both lists.
    void Initialiser(TCAclMedecin* acl);
    // Raised after every move.
    std::function<void()> OnChange;

    void bAcceptClick();
    void bRefuseClick();

    QTreeWidget* lvAutorises;
    QTreeWidget* lvUtilisateurs;
    QPushButton* bAccept;
    QPushButton* bRefuse;

private:
    static QTreeWidget* creerListe(QWidget* parent, const char* nom);
    static QString libelle(const TCMedecin& medecin);
    void ajouterAutorise(TCAclItem* item, const TCMedecin& medecin);
    void ajouterUtilisateur(TCMedecin* medecin);
    void changer();

    TCMedecins& m_medecins;
    TCAclMedecin* m_acl = nullptr;
};

#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTreeWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TCMedecin;
class TContexte;

// The user list of the login: typing searches the rows without regard to case, over the length
// of the shorter of the typed text and the row's text.
class TListeUtilisateurs : public QTreeWidget {
    Q_OBJECT
public:
    explicit TListeUtilisateurs(QWidget* parent = nullptr);
    void keyboardSearch(const QString& texte) override;

    // The first of the texts that the typed text designates, -1 for none.
    static int Rechercher(const QStringList& lignes, const QString& saisie);

private:
    QString m_saisie;
    QElapsedTimer m_derniereTouche;
};

// The login dialog: the active users, the last login of the station, and the password prompts.
// After it returns, the context has a current user exactly when a user was identified; the
// dialog never ends the program itself.
class TfLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfLogin(TContexte& contexte, QWidget* parent = nullptr);

    // A value > 0 names the user to log in (the command line's "-user="); the list is not
    // shown, but only a user that it offers is accepted, and the user's password is still
    // asked unless JetonRelance stands for it.
    int CodeUtilisateurImpose = 0;
    // The identifier given by "-jeton=": the login made by the instance that relaunched this
    // one. Used once.
    QString JetonRelance;

    bool Annule() const { return m_annule; }
    // The code carried by the selected row, -1 without a selection.
    int CodeSelectionne() const;

    TListeUtilisateurs* lvUsers;
    QWidget* pLogin;
    // The band at the top: the login's two pictures.
    QLabel* imgFond;
    QLabel* imgLogin;
    QLineEdit* eDernierUtilisateur;
    QLineEdit* eDerniereConnexion;
    QLabel* lDate;
    QLabel* lVersion;
    QPushButton* bOk;
    QPushButton* bCancel;
    QPushButton* BtTeamViewer;

    void FormShow();
    void bOkClick();
    void bCancelClick();
    void BtTeamViewerClick();

public Q_SLOTS:
    void reject() override;
    void done(int resultat) override;

protected:
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    enum class Identification { Acceptee, Refusee, Abandonnee };

    void construire();
    QWidget* construireBandeau();
    void afficherFond();
    void remplirListe();
    void lireDerniereConnexion();
    bool jetonAccepte(int code);
    Identification identifier(TCMedecin& medecin);
    Identification saisirMotDePasse(TCMedecin& medecin);
    Identification definirMotDePasse(TCMedecin& medecin);
    void ouvrir(TCMedecin& medecin);
    void choisirResponsables();

    TContexte& m_contexte;
    bool m_annule = false;
    int m_codeChoisi = 0;
};

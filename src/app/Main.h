#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QTimer;
class QToolBox;
class QToolButton;
class TContexte;
struct TEntreeNavigation;

// The narrow panel between the navigation bar and the main panel: a double-click shows or
// hides the bar.
class TPanneauBascule : public QWidget {
    Q_OBJECT
public:
    explicit TPanneauBascule(QWidget* parent = nullptr);
Q_SIGNALS:
    void doubleClic();

protected:
    void mouseDoubleClickEvent(QMouseEvent* evenement) override;
    void paintEvent(QPaintEvent* evenement) override;
};

// The main window: the navigation bar on the left, the main panel on the right. When it is
// first activated a one-shot timer runs the start-up sequence.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // The buttons and pages come from the navigation table given (the program's by default).
    explicit TfMain(TContexte& contexte, const QList<TEntreeNavigation>* table = nullptr,
                    QWidget* parent = nullptr);
    ~TfMain() override;

    // What the navigation asks of the login and password dialogs (replaced in tests).
    struct Crochets {
        // The supervisor password dialog: true when the password was given; texte receives
        // what was typed.
        std::function<bool(int mode, QString& texte)> demanderMotPasseSuperviseur;
        // Code of the identified user, 0 without one.
        std::function<int()> codeUtilisateurCourant;
        // The argument that hands the login over to the elevated instance, empty for none.
        std::function<QString()> argumentJetonRelance;
        // Run once the start-up has connected to the database.
        std::function<void()> apresConnexion;
    };
    Crochets crochets;

    // Bar page captions, in order.
    static QStringList PagesBarre();

    // Reads "-user=n": every argument that starts with "-user" (whatever its case) gives the
    // integer after its first "="; the last one wins; 0 when absent. False when such an argument
    // has no "=" or no integer after it.
    static bool LireCodeUtilisateur(const QStringList& arguments, int& code);

    int CodeUtilisateurLigneCommande() const { return m_codeUtilisateur; }
    int IndexBoutonCourant() const { return m_boutonCourant; }
    int IndexPageCourante() const { return m_pageCourante; }
    bool PremiereActivation() const { return m_premiereActivation; }

    // The page shown in the main panel (at most one), null when none.
    QWidget* PageAffichee() const { return m_page; }
    // Puts a page in the main panel in place of the one shown, which is freed.
    void PlacerPage(QWidget* page);

    // End of the start-up, once a user is identified: the navigation bar becomes usable.
    void ActiverNavigation();
    // A navigation button of the active bar page was clicked.
    void ClicBouton(int bouton);
    // The button of the navigation table at that place, null when there is none.
    QToolButton* BoutonNavigation(int pageBarre, int bouton);
    // Relaunches the program with administrator rights for the station pages, then ends this
    // instance; when the start fails the error is shown and this instance goes on.
    void RelancerEnAdministrateur();

    // Opens the help for the page shown, unless that page handles F1 itself (its "gereF1"
    // property). The context is the page's "Tag", or 1 without a page.
    void Aide();

    QToolBox* nbMain;
    QLabel* pVersion;
    TPanneauBascule* pBascule;
    QWidget* pMain;
    QLabel* pConnexion;
    QTimer* tStart;

protected:
    bool event(QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    QWidget* construireBarre();
    QWidget* construirePageBarre();
    void remplirPageBarre(int pageBarre);
    QIcon iconeBouton(const TEntreeNavigation& entree) const;
    void executerClic(int bouton);
    bool superviseurAccorde();
    bool elevationNecessaire(int pageBarre) const;
    void ouvrirPage(const TEntreeNavigation& entree);
    void construirePanneauPrincipal();
    void activation();
    void Demarrer();
    void executerDemarrage();
    void chargerParametres();
    void chargerDonnees();
    bool connecter();
    // On MySQL, a warning when tables of the database are not InnoDB.
    void verifierHistorique();
    void avertirTablesHorsInnoDB();
    void afficherEtape(const QString& texte);
    void arreter(const QString& message);

    TContexte& m_contexte;
    const QList<TEntreeNavigation>& m_table;
    bool m_premiereActivation = true;
    int m_boutonCourant = -1;
    int m_pageCourante = -1;
    int m_codeUtilisateur = 0;
    QWidget* m_barre = nullptr;
    QPointer<QWidget> m_page;
};

#pragma once

#include <QWidget>

// The stub that the login dialog reports to: it clears the pending flag when it shows and
// writes the chosen user code when it closes, then calls Notifier. Never shown.
class TfStart : public QWidget {
    Q_OBJECT
public:
    explicit TfStart(QWidget* parent = nullptr);
    ~TfStart() override;

    // The instance the program created, null when none.
    static TfStart* instance();

    bool EnAttente = true;
    int CodeUtilisateur = 0;

    // Nothing to do in this program.
    void Notifier() {}
};

#pragma once

class QWidget;

// Opens the help at a context; when this station has no program to show it, says so instead
// of leaving the key without effect.
void AfficherAide(QWidget* fenetre, int contexte);

#pragma once

class CellarContext;

// The tasting card of the wine on screen, from the fixed template "scheda.frf"
// (looked for in the current directory, then beside the program): the card
// table is printed as the wine-card window holds it, its search, order and
// current card untouched; nothing is set or put back.
void printTastingCard(CellarContext& context);

#pragma once
// The board's seams into the layers above the card table, connected in one
// place for the boot (and, once it exists, the play screen): the one-shot
// and looped sounds through the game's sound keys, and the orientation lock
// the deal and the win hold.

class SolitaireBoard;

void ConnectBoard(SolitaireBoard& board);

#pragma once
// Registers the play screen's components for templates: the screen and its
// popup, the sliding panels, and the board with its piles and services, so a
// play-screen template places the whole table itself.
void RegisterPlayComponents();

#pragma once
// ConnectStartup: what the start-up needs connected before the first scene's
// SolitaireSplash runs, wherever the game is hosted (the desktop executable,
// tests that boot the whole game):
//
//   - the templates' behaviours (the splash, the app object, the play
//     screen's pieces) registered by name;
//   - the game modes launch onto the play screen, whose seams reach the
//     theme (card art, table, win flight), the rewarded video and the banner;
//   - the orientation watcher's family switch resumes the saved game
//     (MyGameHelper::JoinPlayScene()), and taking the cloud copy of the
//     record runs the short restart (MyGameHelper::ApplicationStart);
//   - the start-up table's entries for helpers that do not exist yet: a
//     saved daily or event game goes on as a random game rather than be
//     lost, and a returning player's background refresh is the bundle
//     update pass.
//
// The outside services' stand-ins (ads SDK, game services) are the host's
// to hand in. Main thread only; safe to call more than once.

void ConnectStartup();

// Placeholder: the SDL2 desktop host lands next.

# Part of the installed Taman package when it was built with the SDL2 window.
find_dependency(SDL2)
find_dependency(SDL2_image)
find_dependency(SDL2_mixer)

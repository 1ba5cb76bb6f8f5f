/* Prints the colour ("#rrggbb") of the screen's pixel at X Y, as the X
 * server shows it: child web views included, which a web view's own
 * screenshot leaves out. Usage: xpixel X Y (DISPLAY from the environment). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XImage* img = XGetImage(d, DefaultRootWindow(d), atoi(argv[1]), atoi(argv[2]), 1, 1, AllPlanes, ZPixmap);
  if (!img) return 1;
  unsigned long p = XGetPixel(img, 0, 0);
  printf("#%02lx%02lx%02lx\n", (p >> 16) & 255, (p >> 8) & 255, p & 255);
  XDestroyImage(img);
  XCloseDisplay(d);
  return 0;
}

#!/usr/bin/env python3
"""Writes the word samples of the hyphenator's agreement test: for each
language, 500 words of letters, one per line. Up to 100 come from the
language's exception words; the rest join two to four letter strings of its
own patterns, so that many patterns match inside them. One word in eight is
capitalised, to exercise the case mapping. The seed is fixed, so the samples
are reproducible:

    python3 make_samples.py ../../../../../glyve-assets/hyphenation
"""
import os
import random
import sys

LANGS = {'en': ['hyph-en-us'], 'de': ['hyph-de-1996'], 'fr': ['hyph-fr'], 'es': ['hyph-es'], 'it': ['hyph-it'],
         'pl': ['hyph-pl'], 'ru': ['hyph-ru'], 'nl': ['hyph-nl'], 'sv': ['hyph-sv'], 'fi': ['hyph-fi']}

def main():
    folder = sys.argv[1]
    out_dir = os.path.dirname(os.path.abspath(__file__))
    for code, sets in sorted(LANGS.items()):
        rnd = random.Random('hyphenation-' + code)
        pieces, exceptions = [], []
        for name in sets:
            with open(os.path.join(folder, name + '.pat.txt'), encoding='utf-8') as f:
                for token in f.read().split():
                    letters = ''.join(ch for ch in token if not ch.isdigit()).strip('.')
                    if letters and all(ch.isalpha() for ch in letters):
                        pieces.append(letters)
            path = os.path.join(folder, name + '.hyp.txt')
            if os.path.exists(path):
                with open(path, encoding='utf-8') as f:
                    exceptions = [w.replace('-', '') for w in f.read().split() if w.replace('-', '').isalpha()]
        words = rnd.sample(exceptions, min(100, len(exceptions)))
        seen = set(words)
        while len(words) < 500:
            word = ''.join(rnd.choice(pieces) for _ in range(rnd.randint(2, 4)))
            if word in seen or len(word) > 40:
                continue
            seen.add(word)
            words.append(word)
        words = [w[0].upper() + w[1:] if i % 8 == 3 else w for i, w in enumerate(words)]
        with open(os.path.join(out_dir, code + '.txt'), 'w', encoding='utf-8') as f:
            f.write('\n'.join(words) + '\n')

main()

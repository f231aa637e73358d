/* .title |Word frequencies
 * .author The Tarvo authors
 * .functions
 *
 * Counts the words read from standard input and prints each distinct
 * word with the number of times it was seen, most frequent first.
 */
/* .noinclude       the system headers are not listed */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

#define MAX_WORD 64

struct tally {
	char word[MAX_WORD];
	int count;
};

static struct tally *table;
static int used, room;

/* .subtitle Storing words */
static struct tally *find(const char *word)
{
	int i;

	for (i = 0; i < used; i++)
		if (strcmp(table[i].word, word) == 0)
			return &table[i];
	if (used == room) {
		room = room ? room * 2 : 64;
		table = realloc(table, room * sizeof *table);
		if (table == NULL) {
			perror("wordfreq");
			exit(1);
		}
	}
	strcpy(table[used].word, word);
	table[used].count = 0;
	return &table[used++];
}

/* .subtitle < */
/* .subtitle Reporting */
static int by_count(const void *a, const void *b)
{
	const struct tally *x = a, *y = b;

	if (x->count != y->count)
		return y->count - x->count;
	return strcmp(x->word, y->word);
}

int main(void)
{
	char word[MAX_WORD];
	int c, n = 0, i;

	while ((c = getchar()) != EOF) {
		if (isalpha(c) && n < MAX_WORD - 1) {
			word[n++] = (char)tolower(c);
		} else if (n > 0) {
			word[n] = '\0';
			find(word)->count++;
			n = 0;
		}
	}
	qsort(table, used, sizeof *table, by_count);
	for (i = 0; i < used; i++)
		printf("%7d %s\n", table[i].count, table[i].word);
	return 0;
}

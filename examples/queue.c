/* .title |A queue of integers
 * .author The Tarvo authors
 * .functions       the page header names the function being listed
 *
 * Every directive of Tarvo, at work in a small program. Each one stands
 * inside a comment, and any leading part of its name will do: the word
 * after the point may be cut short, as long as it stays unambiguous.
 */

/* .noinclude       the system headers are not listed ... */
#include <stdio.h>
#include <stdlib.h>
/* .include         ... but our own header is, in place: */
#include "queue.h"

#define GROWTH 2

/* .subtitle >storage */
void queue_init(struct queue *q)
{
	q->items = NULL;
	q->head = q->count = q->room = 0;
}

/* Grows the ring, keeping the items in their order. */
static int grow(struct queue *q)
{
	int room = q->room ? q->room * GROWTH : 8;
	int *items = malloc(room * sizeof *items);
	int i;

	if (items == NULL)
		return 0;
	for (i = 0; i < q->count; i++)
		items[i] = q->items[(q->head + i) % q->room];
	free(q->items);
	q->items = items;
	q->head = 0;
	q->room = room;
	return 1;
}

/* .nolist          the listing pauses here ... */
/* (a long block of generated tables would stand here) */
/* .list            ... and goes on with this line. */

int queue_put(struct queue *q, int item)
{
	if (q->count == q->room && !grow(q))
		return 0;
	q->items[(q->head + q->count++) % q->room] = item;
	return 1;
}

int queue_take(struct queue *q, int *item)
{
	if (q->count == 0)
		return 0;
	*item = q->items[q->head];
	q->head = (q->head + 1) % q->room;
	q->count--;
	return 1;
}

void queue_free(struct queue *q)
{
	free(q->items);
	queue_init(q);
}

/* .page            a new page for the test program */
/* .subtitle <      (the subtitle of the queue functions goes) */
/* .subtitle |a small test */
/* .author 0        no author line on these pages */
/* .nolzero         page numbers from here on without leading zeros */
/* .nofunctions */
int main(void)
{
	struct queue q;
	int i, item;

	queue_init(&q);
	for (i = 1; i <= 20; i++)
		queue_put(&q, i * i);
	while (queue_take(&q, &item))
		printf("%d\n", item);
	queue_free(&q);
	return 0;
}
/* .lzero */
